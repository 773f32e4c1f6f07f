// Drives the real program under Xvfb through WebKitWebDriver, with plain HTTP.
//
//   const desk = await Desktop.start({ windowManager: true });
//   const app = await desk.launch({ args: [file], env: { TZ: 'UTC' } });
//   await app.invoke('get_current_file');          // from the page's own world
//   await app.close(); await desk.stop();
//
// Everything a test starts is stopped by stop(), also after a failure.

import { spawn, execFile } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '../../..');
export const buildDir = process.env.LUMVALE_BUILD_DIR ?? join(repo, 'build');
export const program = join(buildDir, 'lumvale');
const launcher = join(repo, 'tests/window/launch.sh');
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// Everything started here, so that a test file killed on a timeout leaves
// no X server or program behind.
const live = new Set();
process.once('exit', () => {
  for (const child of live) child.kill('SIGKILL');
});
for (const signal of ['SIGTERM', 'SIGINT']) process.once(signal, () => process.exit(1));

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Repeats `probe` until it returns something truthy; throws with `what` after `ms`.
export async function waitFor(what, probe, { ms = 10000, every = 100 } = {}) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    try {
      const v = await probe();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${last ? `: ${last.message}` : ''}`);
    await sleep(every);
  }
}

export function run(cmd, args, env = {}) {
  return new Promise((res, rej) => {
    execFile(cmd, args, { env: { ...process.env, ...env }, maxBuffer: 1 << 24 }, (err, stdout, stderr) => {
      if (err) rej(new Error(`${cmd} ${args.join(' ')}: ${err.message}\n${stderr}`));
      else res(stdout);
    });
  });
}

function freePort() {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.once('error', rej);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
  });
}

// Makes a Parquet file with DuckDB: `select` gives its rows.
export async function makeFixture(path, select) {
  await run(join(buildDir, 'make_fixture'), [path, select]);
  return path;
}

export class Desktop {
  // windowManager: start openbox (maximize needs one).
  static async start({ windowManager = false } = {}) {
    const d = new Desktop();
    try {
      await d.#startX();
      if (windowManager) await d.#startWindowManager();
      await d.#startDriver();
    } catch (e) {
      await d.stop();
      throw e;
    }
    return d;
  }

  #children = [];
  tmp = mkdtempSync(join(tmpdir(), 'lumvale-window-'));
  display = '';
  env = {};
  driverUrl = '';
  #launches = 0;

  #spawn(cmd, args, opts = {}) {
    const child = spawn(cmd, args, { stdio: ['ignore', 'ignore', 'pipe'], ...opts });
    child.log = '';
    child.stderr?.on('data', (b) => (child.log = (child.log + b).slice(-20000)));
    this.#track(child);
    return child;
  }

  #track(child) {
    this.#children.push(child);
    live.add(child);
    child.once('exit', () => live.delete(child));
  }

  async #startX() {
    const x = this.#spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    const number = await new Promise((res, rej) => {
      let text = '';
      x.stdio[3].on('data', (b) => {
        text += b;
        if (text.includes('\n')) res(text.trim());
      });
      x.once('exit', (c) => rej(new Error(`Xvfb exited (${c}): ${x.log}`)));
      setTimeout(() => rej(new Error('Xvfb did not start')), 10000);
    });
    this.display = `:${number}`;
    const runtime = join(this.tmp, 'runtime');
    mkdirSync(runtime, { mode: 0o700 });
    for (const dir of ['data', 'cache', 'config', 'home']) mkdirSync(join(this.tmp, dir));
    this.env = {
      DISPLAY: this.display,
      GSETTINGS_BACKEND: 'memory',
      XDG_RUNTIME_DIR: runtime,
      XDG_DATA_HOME: join(this.tmp, 'data'),
      XDG_CACHE_HOME: join(this.tmp, 'cache'),
      XDG_CONFIG_HOME: join(this.tmp, 'config'),
      NO_AT_BRIDGE: '1',
      GTK_A11Y: 'none',
      LANG: 'C.UTF-8',
    };
    delete process.env.WAYLAND_DISPLAY;
    await waitFor('the X server', () => run('xdpyinfo', ['-display', this.display]).then(() => true));
  }

  async #startWindowManager() {
    this.#spawn('openbox', ['--sm-disable'], { env: { ...process.env, ...this.env } });
    await waitFor('openbox', async () =>
      (await run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], this.env)).includes('window id'),
    );
  }

  async #startDriver() {
    const port = await freePort();
    this.driverUrl = `http://127.0.0.1:${port}`;
    this.driver = this.#spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      env: { ...process.env, ...this.env, LUMVALE_AUTOMATION: '1' },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.driver.stdout.on('data', (b) => (this.driver.log = (this.driver.log + b).slice(-20000)));
    await waitFor('WebKitWebDriver', async () => (await fetch(`${this.driverUrl}/status`)).ok);
  }

  // Starts the program with `args` and extra environment; resolves once the
  // page has loaded. `output` names where its standard output and error go.
  async launch({ args = [], env = {}, waitForPage = true } = {}) {
    const output = join(this.tmp, `run${++this.#launches}`);
    const launchArgs = [output, program, ...Object.entries(env).map(([k, v]) => `${k}=${v}`), '--', ...args];
    const res = await webdriver(this.driverUrl, 'POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary: launcher, args: launchArgs } },
      },
    });
    const app = new App(this, res.sessionId, output);
    if (waitForPage) {
      await waitFor('the page', () =>
        app.execute('return document.readyState === "complete" && location.href.startsWith("lumvale:")'),
      );
    }
    return app;
  }

  // Starts the program directly, without WebDriver. Resolves `exited` with
  // {code, signal, stdout, stderr}.
  spawnProgram({ args = [], env = {} } = {}) {
    const child = spawn(program, args, { env: { ...process.env, ...this.env, ...env }, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (b) => (stdout += b));
    child.stderr.on('data', (b) => (stderr += b));
    child.exited = new Promise((res) => child.once('close', (code, signal) => res({ code, signal, stdout, stderr })));
    this.#track(child);
    return child;
  }

  // Top-level windows of the program, with their size and properties.
  async windows(name = 'lumvale') {
    let ids = [];
    try {
      ids = (await run('xdotool', ['search', '--onlyvisible', '--name', `^${name}$`], this.env)).split(/\s+/).filter(Boolean);
    } catch {
      return [];
    }
    // GTK names its tooltip and menu windows after the program too: only
    // top-level windows count.
    const out = [];
    for (const id of ids) {
      const type = await run('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'], this.env).catch(() => '');
      if (type.includes('_NET_WM_WINDOW_TYPE_NORMAL')) out.push(await this.windowInfo(id));
    }
    return out;
  }

  async windowInfo(id) {
    const info = await run('xwininfo', ['-id', id], this.env);
    const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)?.[1]);
    // The frame openbox draws around a window is its parent's business.
    return {
      id,
      width: num('Width'),
      height: num('Height'),
      mapped: /Map State: IsViewable/.test(info),
      prop: (atom, ...more) => run('xprop', ['-id', id, ...more, atom], this.env),
      pid: async () => Number((await run('xdotool', ['getwindowpid', id], this.env)).trim()),
    };
  }

  // Picks `path` in the open file dialog, as a person would: location box,
  // path, Return.
  async pickFile(path, { dialogName = 'Open File' } = {}) {
    const id = await waitFor('the file dialog', async () =>
      (await run('xdotool', ['search', '--onlyvisible', '--name', dialogName], this.env)).trim().split(/\s+/)[0],
    );
    await run('xdotool', ['windowactivate', '--sync', id], this.env).catch(() => {});
    await run('xdotool', ['windowfocus', '--sync', id], this.env);
    await sleep(300);
    await run('xdotool', ['key', '--window', id, 'ctrl+l'], this.env);
    await sleep(300);
    await run('xdotool', ['type', '--delay', '5', path], this.env);
    await sleep(200);
    await run('xdotool', ['key', 'Return'], this.env);
  }

  // Closes a window as its close button would (needs openbox): Alt+F4 until
  // `closed()` says it went.
  async closeWindow(id, closed) {
    for (let i = 0; i < 10; i++) {
      await run('xdotool', ['windowactivate', '--sync', id], this.env).catch(() => {});
      await run('xdotool', ['key', '--clearmodifiers', 'alt+F4'], this.env).catch(() => {});
      if (await Promise.race([closed().then(() => true), sleep(2000).then(() => false)])) return;
    }
    throw new Error(`window ${id} did not close`);
  }

  async cancelDialog({ dialogName = 'Open File' } = {}) {
    const id = await waitFor('the file dialog', async () =>
      (await run('xdotool', ['search', '--onlyvisible', '--name', dialogName], this.env)).trim().split(/\s+/)[0],
    );
    await run('xdotool', ['windowfocus', '--sync', id], this.env);
    await run('xdotool', ['key', 'Escape'], this.env);
  }

  async stop() {
    for (const c of this.#children.reverse()) {
      if (c.exitCode === null && c.signalCode === null) {
        c.kill('SIGTERM');
        await Promise.race([new Promise((r) => c.once('exit', r)), sleep(3000)]);
        if (c.exitCode === null && c.signalCode === null) c.kill('SIGKILL');
      }
    }
    this.#children = [];
    if (process.env.LUMVALE_KEEP_TMP) return;
    // WebKit's helper processes may still be writing their caches as they go.
    try {
      rmSync(this.tmp, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (e) {
      console.error(`could not remove ${this.tmp}: ${e.message}`);
    }
  }
}

async function webdriver(base, method, path, body) {
  const res = await fetch(base + path, {
    method,
    headers: body ? { 'content-type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const json = await res.json().catch(() => ({}));
  if (!res.ok) {
    const v = json.value ?? {};
    const err = new Error(`WebDriver ${method} ${path}: ${v.error ?? res.status}: ${v.message ?? ''}`);
    err.webdriver = v.error;
    throw err;
  }
  return 'value' in json ? json.value : json;
}

// One run of the program under WebDriver.
export class App {
  constructor(desktop, sessionId, output) {
    this.desktop = desktop;
    this.sessionId = sessionId;
    this.output = output;
  }

  #call(method, path, body) {
    return webdriver(this.desktop.driverUrl, method, `/session/${this.sessionId}${path}`, body);
  }

  // Runs `script` (a function body) in the page's own script world.
  execute(script, ...args) {
    return this.#call('POST', '/execute/sync', { script, args });
  }

  // `script` calls arguments[arguments.length - 1] with its result.
  executeAsync(script, ...args) {
    return this.#call('POST', '/execute/async', { script, args });
  }

  // Calls the page's window.lumvale.invoke; resolves {ok, value} with the
  // reply, or with the error value exactly as the page's promise rejected.
  invoke(cmd, args = {}) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.lumvale.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: true, value, type: typeof value }),
         (value) => done({ ok: false, value, type: typeof value, isError: value instanceof Error }));`,
      cmd,
      args,
    );
  }

  async setTimeouts({ script = 30000 } = {}) {
    await this.#call('POST', '/timeouts', { script });
  }

  async find(css) {
    const v = await this.#call('POST', '/element', { using: 'css selector', value: css });
    return v[ELEMENT];
  }

  async findAll(css) {
    const v = await this.#call('POST', '/elements', { using: 'css selector', value: css });
    return v.map((e) => e[ELEMENT]);
  }

  async waitForElement(css, ms = 10000) {
    return waitFor(`element ${css}`, () => this.find(css).catch(() => null), { ms });
  }

  click(el) {
    return this.#call('POST', `/element/${el}/click`, {});
  }

  type(el, text) {
    return this.#call('POST', `/element/${el}/value`, { text });
  }

  // A primary click on `el` with modifier keys held ('\uE009' Ctrl, '\uE008' Shift).
  async clickWith(el, keys = []) {
    await this.#call('POST', '/actions', {
      actions: [
        { type: 'key', id: 'keys', actions: [...keys.map((value) => ({ type: 'keyDown', value })),
          { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 },
          ...keys.map((value) => ({ type: 'keyUp', value }))] },
        { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
          ...keys.map(() => ({ type: 'pause', duration: 0 })),
          { type: 'pointerMove', duration: 0, origin: { [ELEMENT]: el }, x: 0, y: 0 },
          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] },
      ],
    });
    await this.#call('DELETE', '/actions');
  }

  text(el) {
    return this.#call('GET', `/element/${el}/text`);
  }

  // Element reference usable as a script argument.
  ref(el) {
    return { [ELEMENT]: el };
  }

  // Frame: an element id, or null for the top frame.
  switchToFrame(el) {
    return this.#call('POST', '/frame', { id: el === null ? null : { [ELEMENT]: el } });
  }

  async screenshot(path) {
    const png = Buffer.from(await this.#call('GET', '/screenshot'), 'base64');
    if (path) writeFileSync(path, png);
    return png;
  }

  url() {
    return this.#call('GET', '/url');
  }

  // What the program wrote so far.
  stdout() {
    return existsSync(`${this.output}.out`) ? readFileSync(`${this.output}.out`, 'utf8') : '';
  }

  stderr() {
    return existsSync(`${this.output}.err`) ? readFileSync(`${this.output}.err`, 'utf8') : '';
  }

  // The program's one window, once it is mapped.
  async window() {
    return waitFor('the window', async () => (await this.desktop.windows())[0]);
  }

  // Ends the session; WebKitWebDriver closes the view and so the program.
  async close() {
    await this.#call('DELETE', '').catch(() => {});
    await waitFor('the window to go', async () => (await this.desktop.windows()).length === 0, { ms: 10000 });
  }
}
