// Loads the editor benchmark through the page's own Vite, so it runs the same
// modules the page is built from.
import { fileURLToPath } from 'node:url';

const ui = fileURLToPath(new URL('../../ui/', import.meta.url));
const { runnerImport } = await import(`${ui}node_modules/vite/dist/node/index.js`);
const entry = fileURLToPath(new URL('./editor.bench.ts', import.meta.url));
const { module } = await runnerImport(entry, { root: ui, configFile: false, logLevel: 'error' });
module.main();
