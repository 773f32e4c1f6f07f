import { mount } from 'svelte';
import ViewerApp from './ViewerApp.svelte';

mount(ViewerApp, { target: document.getElementById('app')! });
