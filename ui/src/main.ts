import { mount } from 'svelte';
import './styles/index.css';
import ViewerApp from './ViewerApp.svelte';

mount(ViewerApp, { target: document.getElementById('root')! });
