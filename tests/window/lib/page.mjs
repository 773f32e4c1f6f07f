// Helpers for driving the page itself in the real window: reading what it
// shows, the mouse and keys a person would use, the clipboard and the colours
// on screen.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { run, waitFor } from './harness.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// WebDriver key codes.
export const Key = {
  Tab: '\uE004',
  Enter: '\uE007',
  Escape: '\uE00C',
  Backspace: '\uE003',
  Control: '\uE009',
};

// Replaces the whole text of a field by typing, as a person would: select
// all, delete, type. (Modifiers are let go only at the end of a key sequence.)
export async function retype(app, el, text) {
  await app.type(el, `${Key.Control}a`);
  await app.type(el, `${Key.Backspace}${text}`);
}

// Resolves after the page's next animation frame, so that work an edit left
// for that frame has been done.
export function nextFrame(app) {
  return app.executeAsync('requestAnimationFrame(() => arguments[arguments.length - 1]())');
}

// Row counts carry the locale's grouping; this one groups with commas.
export const ENGLISH = { LANG: 'en_US.UTF-8' };

// The trimmed text of the first element that matches, or null.
export function textOf(app, css) {
  return app.execute(`return document.querySelector(arguments[0])?.textContent.replace(/\\s+/g, ' ').trim() ?? null`, css);
}

// The trimmed texts of every element that matches.
export function textsOf(app, css) {
  return app.execute(
    `return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.replace(/\\s+/g, ' ').trim())`,
    css,
  );
}

// Waits until the element's text is `expected` (or matches it, for a RegExp).
export async function waitForText(app, css, expected, ms = 10000) {
  let last;
  try {
    return await waitFor(`${css} to read ${expected}`, async () => {
      last = await textOf(app, css);
      return (expected instanceof RegExp ? expected.test(last ?? '') : last === expected) && last;
    }, { ms });
  } catch (e) {
    e.message += ` (last: ${JSON.stringify(last)})`;
    throw e;
  }
}

// The first element under `css` whose trimmed text is `text`: an element id.
export async function byText(app, css, text) {
  const found = await waitFor(`${css} "${text}"`, () =>
    app.execute(
      `return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.replace(/\\s+/g, ' ').trim() === arguments[1]) ?? null`,
      css,
      text,
    ),
  );
  return found[ELEMENT];
}

export async function clickText(app, css, text) {
  await app.click(await byText(app, css, text));
}

// Clicks the entry of the open menu `menu` whose label (its text without the icon) is `label`.
export async function clickMenuItem(app, menu, label) {
  const found = await waitFor(`${menu} "${label}"`, () =>
    app.execute(
      `return [...document.querySelectorAll(arguments[0] + ' .context-menu-item')].find((e) =>
         [...e.childNodes].filter((n) => !n.classList?.contains('context-menu-icon')).map((n) => n.textContent).join('').trim() === arguments[1]) ?? null`,
      menu,
      label,
    ),
  );
  await app.click(found[ELEMENT]);
}

// The grid draws only the rows in view (and a margin): this scrolls it from
// top to bottom, collects every row by its place in the whole list, and
// scrolls back. Resolves { header, rows }, header names without the sort and
// filter marks; null without a grid. Only drawn columns are read, which is
// every column while the table fits its view.
export const GRID_ROWS = (whole = true) => `
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const wrapper = document.querySelector('.data-card .table-wrapper');
  if (!wrapper) return null;
  const total = Number(wrapper.querySelector('table').getAttribute('aria-rowcount')) - 1;
  const header = [...wrapper.querySelectorAll('thead th')].map((th) =>
    [...th.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join(''));
  const rows = [];
  let found = 0;
  const drawn = () => [...wrapper.querySelectorAll('tbody tr.data-row')];
  const collect = () => {
    for (const tr of drawn()) {
      const i = Number(tr.getAttribute('aria-rowindex')) - 2;
      if (rows[i] === undefined) found++;
      rows[i] = [...tr.cells].map((td) => td.textContent);
    }
  };
  const scrollTo = async (top) => {
    wrapper.scrollTop = top;
    wrapper.dispatchEvent(new Event('scroll'));
    await frames();
  };
  if (!${whole}) return { header, rows: drawn().map((tr) => [...tr.cells].map((td) => td.textContent)) };
  const start = wrapper.scrollTop;
  collect();
  // Each step brings the first row not yet seen to the top of the view.
  for (let guard = 0; found < total && guard < total; guard++) {
    const next = rows.findIndex((r) => r === undefined);
    const at = next < 0 ? rows.length : next;
    const height = drawn()[0]?.getBoundingClientRect().height || 40;
    const before = found;
    await scrollTo(at * height);
    collect();
    if (found === before) break;
  }
  if (wrapper.scrollTop !== start) await scrollTo(start);
  return { header, rows: found === total ? rows : [...rows.filter(Boolean), 'missing rows: ' + (total - found)] };`;

export function grid(app) {
  return app.executeAsync(`const done = arguments[arguments.length - 1];
    (async () => { ${GRID_ROWS()} })().then((g) => done(g && { ...g, header: g.header.map((h) => h.trim()) }), (e) => done(String(e)));`);
}

// The whole-page state that the tests wait on: no load running, no animation
// left that moves or fades things.
export function settled(app) {
  return waitFor('the page to settle', () =>
    app.execute(`return !document.querySelector('.loader-overlay, .loader-inline')
      && document.getAnimations().every((a) => a.playState !== 'running' || a.effect.getTiming().iterations === Infinity)`),
  );
}

// The program's main window. GTK names its tooltips and popup menus after the
// program too, so the name alone can find a tooltip: the main window is the
// one of the normal kind.
export async function mainWindow(desk) {
  return waitFor('the main window', async () => {
    for (const win of await desk.windows()) {
      if ((await win.prop('_NET_WM_WINDOW_TYPE').catch(() => '')).includes('_NET_WM_WINDOW_TYPE_NORMAL')) return win;
    }
    return null;
  });
}

// A real pointer click, through the X server, at the viewport point (x, y);
// `button` 3 is the right button. The web view fills the window.
export async function clickAt(desk, app, x, y, button = 1) {
  await pointTo(desk, app, x, y, ['click', String(button)]);
}

// Moves the pointer to the viewport point (x, y). In screen coordinates: this
// xdotool's moves relative to a window land elsewhere once a window manager
// has reparented the window. The web view fills the window.
export async function pointTo(desk, app, x, y, then = []) {
  const win = await mainWindow(desk);
  const info = await run('xwininfo', ['-id', win.id], desk.env);
  const corner = (axis) => Number(new RegExp(`Absolute upper-left ${axis}:\\s+(-?\\d+)`).exec(info)[1]);
  const at = [Math.round(corner('X') + x), Math.round(corner('Y') + y)].map(String);
  await run('xdotool', ['mousemove', '--sync', ...at, ...then], desk.env);
}

// A right click on the element's centre (or `at` pixels from its top-left corner).
export async function rightClick(desk, app, el, at = null) {
  const r = await app.execute('return arguments[0].getBoundingClientRect().toJSON()', app.ref(el));
  const [x, y] = at ? [r.left + at[0], r.top + at[1]] : [r.left + r.width / 2, r.top + r.height / 2];
  await clickAt(desk, app, x, y, 3);
  return { x: Math.round(x), y: Math.round(y) };
}

// How many popup menus of the desktop's own are on the X screen, such as the
// web view's own context menu.
export async function nativeMenus(desk) {
  const out = await run('xdotool', ['search', '--onlyvisible', '--maxdepth', '1', '--name', ''], desk.env).catch(() => '');
  let menus = 0;
  for (const id of out.split(/\s+/).filter(Boolean)) {
    const type = await run('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE'], desk.env).catch(() => '');
    if (type.includes('_NET_WM_WINDOW_TYPE_POPUP_MENU')) menus++;
  }
  return menus;
}

// The text on the X clipboard, as another program would paste it.
export async function clipboard(desk) {
  return run('xclip', ['-o', '-selection', 'clipboard'], desk.env);
}

// The colour of the screenshot's pixel at the viewport point (x, y), as #rrggbb.
export async function pixel(desk, png, x, y) {
  const file = join(desk.tmp, 'pixel.png');
  writeFileSync(file, png);
  const hex = await run('convert', [file, '-format', `%[hex:p{${Math.round(x)},${Math.round(y)}}]`, 'info:-']);
  return `#${hex.trim().slice(0, 6).toLowerCase()}`;
}
