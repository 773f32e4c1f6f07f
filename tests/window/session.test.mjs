// One person's whole session in the real window, in the order a person would
// go: a file from the command line, another from the dialog, paging, search,
// filters, sort, the column panel, statistics, a query written with
// completion, the themes, the failures a person runs into, and the window
// closed from the desktop. Every step uses the page's own controls; the
// backend is asked directly only for the figures the page should show.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { App, Desktop, makeFixture, program, run, waitFor } from './lib/harness.mjs';
import { GRID_ROWS } from './lib/page.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const KEY = { enter: '\uE007', tab: '\uE004', backspace: '\uE003', ctrl: '\uE009', escape: '\uE00C', release: '\uE000' };
const selectAll = `${KEY.ctrl}a${KEY.release}`;

const NOT_FOUND = 'The selected file could not be found. Please check if the file exists and try again.';
const NOT_PARQUET = "This file doesn't appear to be a valid Parquet file. Please select a different file.";
const INTERNAL = 'An internal error occurred. Please try again or restart the application.';

// Several types, NULLs in one text column, a non-ASCII city.
const rowsSelect = (n) => `
  SELECT i AS id,
         'item ' || i AS name,
         CAST(((i * 37) % 1000) + (i % 7) / 10.0 AS DOUBLE) AS price,
         CAST((i * 13) % 50 AS INTEGER) AS qty,
         CASE WHEN i % 10 = 0 THEN NULL ELSE ['Oslo', 'Zürich', 'Lyon', 'Kyoto', 'Porto'][i % 5 + 1] END AS city,
         DATE '2024-01-01' + CAST(i % 366 AS INTEGER) AS day,
         i % 3 = 0 AS flag
  FROM range(1, ${n + 1}) t(i)`;
const COLUMNS = ['id', 'name', 'price', 'qty', 'city', 'day', 'flag'];

// Like the harness's launcher, but it stays the program's parent so that the
// exit status can be read once the window is closed.
const LAUNCHER = `#!/usr/bin/env bash
out=$1 bin=$2
shift 2
while [ $# -gt 0 ] && [ "$1" != "--" ]; do export "$1"; shift; done
[ $# -gt 0 ] && shift
"$bin" "$@" >"$out.out" 2>"$out.err" &
child=$!
trap 'kill -TERM $child 2>/dev/null' TERM INT HUP
while :; do
  wait $child
  status=$?
  kill -0 $child 2>/dev/null || break
done
echo $status >"$out.status"
`;

async function launchWatched(desk, args) {
  const launcher = join(desk.tmp, 'launch-watched.sh');
  writeFileSync(launcher, LAUNCHER);
  chmodSync(launcher, 0o755);
  const output = join(desk.tmp, 'session');
  const res = await fetch(`${desk.driverUrl}/session`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: launcher, args: [output, program, 'TZ=UTC', '--', ...args] },
        },
      },
    }),
  });
  const json = await res.json();
  if (!res.ok) throw new Error(`no session: ${JSON.stringify(json)}`);
  const app = new App(desk, json.value.sessionId, output);
  await waitFor('the page', () =>
    app.execute('return document.readyState === "complete" && location.href.startsWith("lumvale:")'),
  );
  app.status = () => (existsSync(`${output}.status`) ? readFileSync(`${output}.status`, 'utf8').trim() : null);
  return app;
}

async function webdriver(app, method, path, body) {
  const res = await fetch(`${app.desktop.driverUrl}/session/${app.sessionId}${path}`, {
    method,
    headers: body ? { 'content-type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  const json = await res.json().catch(() => ({}));
  if (!res.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(json.value ?? json)}`);
  return json.value;
}

// The first element matching `css` whose text is `text` (or the first match).
async function el(app, css, text) {
  const found = await app.execute(
    `const [css, text] = arguments;
     const bare = (s) => s.replace(/\\s+/g, '');
     return [...document.querySelectorAll(css)].find((e) => text === null || bare(e.textContent) === bare(text)) ?? null;`,
    css,
    text ?? null,
  );
  if (!found) throw new Error(`no element ${css}${text ? ` with text ${text}` : ''}`);
  return found[ELEMENT];
}

const waitEl = (app, css, text) =>
  waitFor(`${css}${text ? ` "${text}"` : ''}`, () => el(app, css, text).catch(() => null));

async function click(app, css, text) {
  await app.click(await waitEl(app, css, text));
}

// The program's window. A tooltip of the page is a window of the program's
// name too: the main window is the largest.
async function mainWindow(app) {
  app.mainWindow ??= await waitFor('the window', async () => {
    const wins = await app.desktop.windows();
    return wins.sort((a, b) => b.width * b.height - a.width * a.height)[0];
  });
  return app.mainWindow;
}

// A right click through the X server, as the mouse gives it. (WebKitWebDriver's
// own release of the right button arrives as a left click, which would sort
// the column and close the menu it just opened.)
async function rightClick(app, id) {
  const [x, y] = await app.execute(
    `const e = arguments[0]; e.scrollIntoView({ block: 'nearest', inline: 'nearest' });
     const r = e.getBoundingClientRect(); return [r.left + Math.min(r.width / 2, 20), r.top + r.height / 2];`,
    app.ref(id),
  );
  const info = await run('xwininfo', ['-id', (await mainWindow(app)).id], app.desktop.env);
  const at = (axis) => Number(new RegExp(`Absolute upper-left ${axis}:\\s+(-?\\d+)`).exec(info)[1]);
  const [sx, sy] = [Math.round(at('X') + x), Math.round(at('Y') + y)];
  await run('xdotool', ['mousemove', '--sync', String(sx), String(sy), 'click', '3'], app.desktop.env);
}

// Keys to whatever has the focus.
async function press(app, keys) {
  const actions = [];
  for (const value of keys) actions.push({ type: 'keyDown', value }, { type: 'keyUp', value });
  await webdriver(app, 'POST', '/actions', { actions: [{ type: 'key', id: 'keys', actions }] });
  await webdriver(app, 'DELETE', '/actions');
}

// Texts are compared without their white space: the page spaces its pieces
// with margins as often as with blanks.
const bare = (s) => (s === null ? null : s.replace(/\s+/g, ''));

// Keys held down together, then let go in reverse order (Ctrl+V).
async function chord(app, ...keys) {
  const actions = [...keys.map((value) => ({ type: 'keyDown', value })), ...keys.reverse().map((value) => ({ type: 'keyUp', value }))];
  await webdriver(app, 'POST', '/actions', { actions: [{ type: 'key', id: 'keys', actions }] });
  await webdriver(app, 'DELETE', '/actions');
}

const textOf = (app, css) =>
  app.execute(`const e = document.querySelector(arguments[0]); return e ? e.textContent.replace(/\\s+/g, '') : null;`, css);

const textsOf = (app, css) =>
  app.execute(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.replace(/\\s+/g, ''));`, css);

async function waitText(app, css, expected) {
  let last;
  try {
    return await waitFor(`${css} to read ${JSON.stringify(expected)}`, async () => {
      last = await textOf(app, css);
      return expected instanceof RegExp ? expected.test(last ?? '') : last === bare(expected);
    });
  } catch (e) {
    e.message += ` (it reads ${JSON.stringify(last)}; the banner reads ${JSON.stringify(await textOf(app, '.error-message'))})`;
    throw e;
  }
}

const gone = (app, css) => waitFor(`${css} to go`, async () => (await textOf(app, css)) === null);

// Every row, though the grid draws only those in view; or only the drawn ones.
const grid = (app, whole = true) =>
  app.executeAsync(`const done = arguments[arguments.length - 1];
    (async () => { ${GRID_ROWS(whole)} })().then((g) => done(g && { columns: g.header, rows: g.rows }), (e) => done(String(e)));`);

// The number of rows in the table and the first cells of its first and last
// rows, scrolling to the end for the last: cheaper than reading every row.
const gridEnds = (app) =>
  app.executeAsync(`const done = arguments[arguments.length - 1];
    const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const w = document.querySelector('.data-card .table-wrapper');
    const cell = (which) => [...w.querySelectorAll('tbody tr.data-row')].at(which)?.cells[0].textContent;
    (async () => {
      w.scrollTop = 0; w.dispatchEvent(new Event('scroll')); await frames();
      const first = cell(0);
      w.scrollTop = w.scrollHeight; w.dispatchEvent(new Event('scroll')); await frames();
      const last = cell(-1);
      w.scrollTop = 0; w.dispatchEvent(new Event('scroll')); await frames();
      return [Number(w.querySelector('table').getAttribute('aria-rowcount')) - 1, first, last];
    })().then(done, (e) => done(String(e)));`);

// No load or query running: neither the grid's overlay nor the run button's loader.
async function idle(app) {
  await waitFor('the loads to end', async () =>
    app.execute(`return !document.querySelector('.loader-overlay') &&
      !document.querySelector('.sql-actions .btn-primary .loader-inline')`),
  );
}

// The fixtures are tens of kilobytes.
function kilobytes(bytes) {
  assert.ok(bytes >= 1024 && bytes < 1024 * 1024, `${bytes} bytes`);
  return `${Number((bytes / 1024).toFixed(1))} KB`;
}

const grouped = (app, n) => app.execute('return arguments[0].toLocaleString()', n);

async function showing(app, first, last, total, columns = COLUMNS.length) {
  const [a, b, c] = await Promise.all([first, last, total].map((n) => grouped(app, n)));
  await waitText(app, '.data-header-left', `Showing ${a}-${b} of ${c} rows • ${columns} columns`);
  await idle(app);
}

async function backend(app, cmd, args) {
  const r = await app.invoke(cmd, args);
  assert.equal(r.ok, true, `${cmd}: ${JSON.stringify(r)}`);
  return r.value;
}

async function openHeaderMenu(app, column) {
  const headers = await app.findAll('.data-card thead th');
  const names = (await grid(app)).columns;
  const i = names.indexOf(column);
  assert.notEqual(i, -1, `no header ${column} in ${names}`);
  await rightClick(app, headers[i]);
  await waitText(app, '.header-context-menu .context-menu-item', '↑Sort Ascending');
}

// The dialog's figures, label by label.
const dialogFigures = (app) =>
  app.execute(`return Object.fromEntries([...document.querySelectorAll('.modal-body .stat-item')]
    .map((c) => [c.querySelector('.stat-label').textContent, c.querySelector('.stat-value').textContent]));`);

async function expectedFigures(app, stats) {
  const count = (n) => app.execute('return new Intl.NumberFormat(undefined, { maximumFractionDigits: 0 }).format(arguments[0])', n);
  const fixed = (n) => (n === null ? 'N/A' : n.toFixed(2));
  const figures = {
    Count: await count(stats.total_count),
    'Null Count': await count(stats.null_count),
    'Unique Values': stats.unique_count === null ? '> 10,000' : await count(stats.unique_count),
  };
  if (stats.min_value || stats.max_value) {
    figures['Min Value'] = stats.min_value ?? 'N/A';
    figures['Max Value'] = stats.max_value ?? 'N/A';
  }
  if (stats.mean !== null || stats.median !== null) {
    figures.Mean = fixed(stats.mean);
    figures.Median = fixed(stats.median);
    figures['Std Deviation'] = fixed(stats.std_dev);
  }
  return figures;
}

async function checkDialog(app, file, column, { nullable }) {
  await waitText(app, '.modal-header h2', column);
  await waitEl(app, '.modal-body .stat-item');
  const stats = await backend(app, 'get_column_statistics', { filePath: file, columnName: column });
  assert.deepEqual(await dialogFigures(app), await expectedFigures(app, stats));
  assert.equal(await textOf(app, '.modal-type'), bare(stats.data_type));
  assert.equal(await textOf(app, '.modal-header .badge'), nullable ? 'Nullable' : null);
  return stats;
}

// A file for the dialog: the button, then the desktop's own file chooser.
async function pickInDialog(desk, app, path) {
  await click(app, '.file-card button', '📁Select Parquet File');
  await desk.pickFile(path);
}

// The editor's text replaced through the keyboard, as a person would.
async function retype(app, text) {
  const area = await app.find('.sql-input');
  await app.click(area);
  // Ctrl+A in a key sequence of its own: WebKitWebDriver drops what follows it.
  await app.type(area, selectAll);
  await app.type(area, KEY.backspace + text);
}

const suggestions = (app) =>
  app.execute(`return [...document.querySelectorAll('.sql-suggestion-item')].map((r) => ({
    badge: r.querySelector('.sql-suggestion-type').textContent, text: r.querySelector('.sql-suggestion-text').textContent,
    selected: r.classList.contains('selected') }));`);

// The header menu's value field, which takes the focus as soon as it shows.
async function focusedField(app) {
  const id = await waitFor('the value field to take the focus', async () => {
    const e = await app.execute(`const e = document.activeElement; return e && e.matches('.filter-input-field') ? e : null`);
    return e?.[ELEMENT];
  });
  return id;
}

const sqlText = (app) => app.execute(`return document.querySelector('.sql-input').value`);

// Closes the window the way the desktop's close button does: openbox's Close
// action on Alt+F4 asks the program to delete its window.
async function closeFromDesktop(desk, app) {
  const win = await mainWindow(app);
  for (let i = 0; i < 10 && app.status() === null; i++) {
    await run('xdotool', ['windowactivate', '--sync', win.id], desk.env).catch(() => {});
    await run('xdotool', ['key', '--clearmodifiers', 'alt+F4'], desk.env).catch(() => {});
    await waitFor('the program to end', () => app.status() !== null, { ms: 2000 }).catch(() => {});
  }
}

describe('a whole session', () => {
  let desk;
  let app;
  let first;
  let quoted;
  let damaged;
  let doomed;
  let failed = false;

  // Each step needs the state the ones before it left.
  const step = (name, fn) =>
    it(name, async (t) => {
      if (failed) return t.skip('an earlier step failed');
      try {
        await fn();
      } catch (e) {
        failed = true;
        if (app && process.env.LUMVALE_KEEP_TMP) await app.screenshot(join(desk.tmp, `failed.png`)).catch(() => {});
        throw e;
      }
    });

  before(async () => {
    desk = await Desktop.start({ windowManager: true });
    first = await makeFixture(join(desk.tmp, 'first.parquet'), rowsSelect(2500));
    quoted = await makeFixture(join(desk.tmp, `it's "quoted".parquet`), rowsSelect(3000));
    doomed = await makeFixture(join(desk.tmp, 'doomed.parquet'), rowsSelect(600));
    // A real file whose footer metadata is zeroed: the magic bytes and the
    // footer length stay, so the reader gets as far as decoding the footer.
    damaged = join(desk.tmp, 'damaged.parquet');
    await makeFixture(damaged, rowsSelect(50));
    const bytes = readFileSync(damaged);
    const footer = bytes.readUInt32LE(bytes.length - 8);
    bytes.fill(0, bytes.length - 8 - footer, bytes.length - 8 - Math.floor(footer / 2));
    writeFileSync(damaged, bytes);

    app = await launchWatched(desk, [first]);
    // The page's own diagnostics go to its console; none is expected.
    await app.execute(`window.sessionConsoleErrors = [];
      const original = console.error.bind(console);
      console.error = (...a) => { window.sessionConsoleErrors.push(a.map(String).join(' ')); original(...a); };`);
  });

  after(async () => {
    if (app && app.status() === null) await app.close();
    else if (app) await webdriver(app, 'DELETE', '').catch(() => {});
    await desk?.stop();
  });

  step('opens the file named on the command line', async () => {
    await waitText(app, '.file-name', 'first.parquet');
    await showing(app, 1, 100, 2500);
    // no size for a file that did not come from the dialog
    assert.equal(await textOf(app, '.file-meta'), bare(`${await grouped(app, 2500)} rows • 7 columns`));
    assert.deepEqual((await grid(app)).columns, COLUMNS);
    // opening a file maximizes the window
    const win = await mainWindow(app);
    await waitFor('the maximized window', async () => /MAXIMIZED_VERT/.test(await win.prop('_NET_WM_STATE')));
    assert.equal(
      app.stdout(),
      `Command line args: [${JSON.stringify(program)}, ${JSON.stringify(first)}]\nFound parquet file in args: ${first}\n`,
    );
  });

  step('opens a second file, with quotes in its name, from the dialog', async () => {
    await pickInDialog(desk, app, quoted);
    await waitText(app, '.file-name', `it's "quoted".parquet`);
    await showing(app, 1, 100, 3000);
    await waitText(app, '.file-meta', `${kilobytes(statSync(quoted).size)} • ${await grouped(app, 3000)} rows • 7 columns`);
    const { rows } = await grid(app);
    assert.equal(rows.length, 100);
    assert.deepEqual(rows[0], (await backend(app, 'get_parquet_preview', { filePath: quoted, limit: 1, offset: 0 })).rows[0]);
  });

  step('pages with Next, Last, the page field and the page size', async () => {
    await click(app, '.pagination-center button', 'Next');
    await showing(app, 101, 200, 3000);
    assert.equal((await grid(app)).rows[0][0], '101');
    assert.equal(await app.execute(`return document.querySelector('.page-input').value`), '2');

    await click(app, '.pagination-center button', 'Last');
    await showing(app, 2901, 3000, 3000);
    assert.equal((await grid(app)).rows.at(-1)[0], '3000');
    assert.deepEqual(
      await app.execute(`return [...document.querySelectorAll('.pagination-center button')].map((b) => b.disabled)`),
      [false, false, true, true],
    );

    const field = await app.find('.page-input');
    await app.click(field);
    await app.type(field, selectAll);
    await app.type(field, '7' + KEY.enter);
    await showing(app, 601, 700, 3000);
    assert.equal((await grid(app)).rows[0][0], '601');

    // the biggest pages, back and forth a few times, every one whole
    await click(app, '.rows-select-styled option', '1000');
    await showing(app, 1, 1000, 3000);
    for (let i = 0; i < 10; i++) {
      await click(app, '.pagination-center button', 'Last');
      await showing(app, 2001, 3000, 3000);
      assert.deepEqual(await gridEnds(app), [1000, '2001', '3000']);
      await click(app, '.pagination-center button', 'First');
      await showing(app, 1, 1000, 3000);
      assert.deepEqual(await gridEnds(app), [1000, '1', '1000']);
    }

    await click(app, '.rows-select-styled option', '250');
    await showing(app, 1, 250, 3000);
    assert.equal(await textOf(app, '.pagination-center .page-info strong'), bare('12'));
    assert.equal(await app.execute(`return document.querySelector('.page-input').value`), '1');
    assert.equal((await grid(app)).rows.length, 250);
  });

  let page;
  step('searches the page on screen', async () => {
    page = await backend(app, 'get_parquet_preview', { filePath: quoted, limit: 250, offset: 0 });
    const search = await app.find('.search-input');
    await app.type(search, 'ZÜRICH');
    const expected = page.rows.filter((r) => r.some((c) => c.toLowerCase().includes('zürich')));
    assert.ok(expected.length > 0 && expected.length < 250);
    await waitText(app, '.search-results-count', `Found ${expected.length} matches`);
    assert.deepEqual((await grid(app)).rows, expected);
    await click(app, '.search-clear');
    await gone(app, '.search-results-count');
    assert.equal((await grid(app)).rows.length, 250);
  });

  step('filters from the header menu: a typed value, then a listed one', async () => {
    await openHeaderMenu(app, 'price');
    await click(app, '.header-context-menu .context-menu-item', '>Filter: Greater than...');
    await waitText(app, '.filter-input-label', 'Greater than:');
    await app.type(await focusedField(app), ' 500 ');
    await press(app, [KEY.enter]);
    await gone(app, '.header-context-menu');
    await waitText(app, '.filter-chip', 'price > 500 ✕');
    const dear = page.rows.filter((r) => Number(r[2]) > 500);
    assert.deepEqual((await grid(app)).rows, dear);
    assert.equal(await textOf(app, '.filters-count'), bare(`${dear.length} of 250 rows`));

    // the value list counts the rows before the filters
    await openHeaderMenu(app, 'city');
    await click(app, '.header-context-menu .context-menu-item', '☰Select Values...');
    await waitText(app, '.distinct-values-header', 'Select values for city');
    const counts = new Map();
    for (const r of page.rows) counts.set(r[4], (counts.get(r[4]) ?? 0) + 1);
    const listed = await textsOf(app, '.distinct-value-item');
    assert.equal(listed.length, counts.size);
    assert.ok(listed.includes(`Oslo${counts.get('Oslo')}`), listed.join(', '));
    assert.ok(listed.includes(`NULL${counts.get('NULL')}`), listed.join(', '));
    await click(app, '.distinct-value-item', `Oslo${counts.get('Oslo')}`);
    await gone(app, '.header-context-menu');
    assert.deepEqual(await textsOf(app, '.filter-chip'), ['price>500✕', 'city="Oslo"✕']);
    const both = dear.filter((r) => r[4] === 'Oslo');
    assert.ok(both.length > 0);
    assert.deepEqual((await grid(app)).rows, both);
    assert.equal(await textOf(app, '.filters-count'), bare(`${both.length} of 250 rows`));
    assert.equal(await app.execute(`return document.querySelectorAll('th.has-filter').length`), 2);
  });

  step('sorts by a header click, both ways', async () => {
    await click(app, '.data-card thead th', 'qty');
    await waitText(app, '.data-card thead th:nth-child(4) .sort-indicator', '▲');
    const both = page.rows.filter((r) => Number(r[2]) > 500 && r[4] === 'Oslo');
    const asc = [...both].sort((a, b) => Number(a[3]) - Number(b[3]));
    assert.deepEqual((await grid(app)).rows, asc);
    await click(app, '.data-card thead th', 'qty ▲');
    await waitText(app, '.data-card thead th:nth-child(4) .sort-indicator', '▼');
    const desc = [...both].sort((a, b) => Number(b[3]) - Number(a[3]));
    assert.deepEqual((await grid(app)).rows, desc);

    await click(app, '.filters-bar button', 'Clear All');
    await gone(app, '.filters-bar');
    const all = [...page.rows].sort((a, b) => Number(b[3]) - Number(a[3]));
    assert.deepEqual((await grid(app)).rows, all);
  });

  step('hides and shows columns in the column panel', async () => {
    await click(app, '.header-right button', '⊞Columns');
    await waitText(app, '.sidebar-title', 'Toggle Columns');
    assert.equal(await textOf(app, '.sidebar-footer'), bare('7 of 7 columns visible'));
    assert.deepEqual(await textsOf(app, '.column-item'), [
      'idBIGINT', 'nameVARCHAR', 'priceDOUBLE', 'qtyINTEGER', 'cityVARCHAR', 'dayDATE', 'flagBOOLEAN',
    ]);

    const boxes = await app.findAll('.column-item input[type=checkbox]');
    await app.click(boxes[1]);
    await waitText(app, '.sidebar-footer', '6 of 7 columns visible');
    await showing(app, 1, 250, 3000, 6);
    assert.deepEqual((await grid(app)).columns, COLUMNS.filter((c) => c !== 'name'));

    await app.type(await app.find('.column-search'), 'CI');
    await waitFor('one listed column', async () => (await textsOf(app, '.column-item')).join() === 'cityVARCHAR');
    // Clear All acts on every column, also the ones the search hides
    await click(app, '.sidebar-actions button', 'Clear All');
    await waitText(app, '.sidebar-footer', '0 of 7 columns visible');
    await gone(app, '.data-card');
    await click(app, '.sidebar-actions button', 'Select All');
    await showing(app, 1, 250, 3000);
    await click(app, '.column-search-clear');
    await waitFor('every column listed', async () => (await textsOf(app, '.column-item')).length === 7);
  });

  step('shows statistics from the panel and from the header menu', async () => {
    // right on the checkbox: the item's menu opens and the column stays
    await rightClick(app, (await app.findAll('.column-item input[type=checkbox]'))[2]);
    await waitEl(app, '.context-menu .context-menu-item', '📊View Statistics');
    assert.equal(await textOf(app, '.sidebar-footer'), bare('7 of 7 columns visible'));
    await click(app, '.context-menu .context-menu-item', '📊View Statistics');
    const price = await checkDialog(app, quoted, 'price', { nullable: false });
    // and the backend's figures are those of the file
    const values = (await backend(app, 'run_query', { filePath: quoted, sql: 'SELECT price FROM parquet_table' }))
      .rows.map((r) => Number(r[0]))
      .sort((a, b) => a - b);
    const mean = values.reduce((a, b) => a + b, 0) / values.length;
    const sd = Math.sqrt(values.reduce((a, v) => a + (v - mean) ** 2, 0) / (values.length - 1));
    const median = (values[values.length / 2 - 1] + values[values.length / 2]) / 2;
    assert.deepEqual(
      { ...price, mean: price.mean.toFixed(6), median: price.median.toFixed(6), std_dev: price.std_dev.toFixed(6) },
      {
        column_name: 'price', data_type: 'DOUBLE', total_count: 3000, null_count: 0,
        unique_count: new Set(values).size, min_value: String(values[0]), max_value: String(values.at(-1)),
        mean: mean.toFixed(6), median: median.toFixed(6), std_dev: sd.toFixed(6),
      },
    );
    assert.deepEqual(
      await textsOf(app, '.stats-section h3'),
      ['CountStatistics', 'ValueRange', 'NumericStatistics'],
    );
    await click(app, '.modal-close');
    await gone(app, '.modal-overlay');

    await openHeaderMenu(app, 'city');
    await click(app, '.header-context-menu .context-menu-item', '📊View Statistics');
    const city = await checkDialog(app, quoted, 'city', { nullable: true });
    assert.deepEqual([city.total_count, city.null_count, city.unique_count], [3000, 300, 6]);
    assert.deepEqual([city.min_value, city.max_value, city.mean], ['Kyoto', 'Zürich', null]);
    assert.deepEqual(await textsOf(app, '.stats-section h3'), ['CountStatistics', 'ValueRange']);
    // a click on the dimmed area outside the box closes it
    await webdriver(app, 'POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
        { type: 'pointerMove', duration: 0, origin: 'viewport', x: 5, y: 300 },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }],
    });
    await webdriver(app, 'DELETE', '/actions');
    await gone(app, '.modal-overlay');

    await click(app, '.sidebar-close');
    await gone(app, '.sidebar');
  });

  const groupSql = 'SELECT city, COUNT(*) AS n FROM parquet_table GROUP BY city ORDER BY city';
  step('runs a query of thousands of rows and sorts it', async () => {
    const sql = 'SELECT * FROM parquet_table WHERE qty > 10';
    await retype(app, sql);
    await press(app, [KEY.escape]); // away with any suggestions
    await click(app, '.sql-actions .btn-primary', '▶Run Query');
    const result = await backend(app, 'run_query', { filePath: quoted, sql });
    assert.ok(result.rows.length > 2000);
    await waitText(app, '.data-header-left', `Query returned ${await grouped(app, result.rows.length)} rows`);
    await idle(app);
    await click(app, '.data-card thead th', 'price');
    const sorted = [...result.rows].sort((a, b) => Number(a[2]) - Number(b[2]));
    await waitFor('the first rows in price order', async () =>
      JSON.stringify((await grid(app, false)).rows.slice(0, 20)) === JSON.stringify(sorted.slice(0, 20)));
    // the last rows are there once the table is scrolled to its end
    await app.execute(`const w = document.querySelector('.table-wrapper'); w.scrollTop = w.scrollHeight;`);
    await waitFor('the last rows in price order', async () =>
      JSON.stringify((await grid(app, false)).rows.slice(-20)) === JSON.stringify(sorted.slice(-20)));
    await app.execute(`document.querySelector('.table-wrapper').scrollTop = 0;`);
  });

  step('writes a query with completion and runs it', async () => {
    await retype(app, 'SELECT ci');
    await waitFor('the suggestions for ci', async () => (await suggestions(app))[0]?.text === 'city');
    assert.deepEqual((await suggestions(app))[0], { badge: 'COL', text: 'city', selected: true });
    await press(app, [KEY.tab]);
    await waitFor('city accepted', async () => (await sqlText(app)) === 'SELECT city');
    await gone(app, '.sql-suggestions');

    await app.type(await app.find('.sql-input'), ', COUNT(*) AS n FROM parq');
    await waitFor('the table suggested', async () => {
      const s = await suggestions(app);
      return s.length === 1 && s[0].text === 'parquet_table' && s[0].badge === 'TBL' && s[0].selected;
    });
    await press(app, [KEY.enter]);
    await waitFor('the table accepted', async () => (await sqlText(app)) === 'SELECT city, COUNT(*) AS n FROM parquet_table');
    await app.type(await app.find('.sql-input'), ' GROUP BY city ORDER BY c');
    await waitFor('the suggestions for c', async () => (await suggestions(app)).length === 9);
    assert.deepEqual(
      (await suggestions(app)).map((r) => `${r.badge} ${r.text}`),
      ['COL city', 'KW CASE', 'KW CAST', 'KW COALESCE', 'FN COUNT(', 'FN CONCAT(', 'FN COALESCE(', 'FN CURRENT_DATE(',
        'FN CURRENT_TIMESTAMP('],
    );
    await click(app, '.sql-suggestion-item', 'COLcity');
    await waitFor('the column picked with the mouse', async () => (await sqlText(app)) === groupSql);
    await gone(app, '.sql-suggestions');

    await click(app, '.sql-actions .btn-primary', '▶Run Query');
    const expected = await backend(app, 'run_query', { filePath: quoted, sql: groupSql });
    assert.equal(expected.rows.length, 6);
    await waitText(app, '.data-header-left', `Query returned ${expected.rows.length} rows`);
    await idle(app);
    assert.deepEqual(await grid(app), { columns: ['city', 'n'], rows: expected.rows });
    // no paging and no column panel in query mode
    assert.equal(await textOf(app, '.pagination-bar'), null);
    assert.equal(await textOf(app, '.header-right .btn-secondary'), null);
  });

  step('searches and filters the query result, then shows the original', async () => {
    const result = await backend(app, 'run_query', { filePath: quoted, sql: groupSql });
    await app.type(await app.find('.search-input'), 'o');
    const searched = result.rows.filter((r) => r.some((c) => c.toLowerCase().includes('o')));
    await waitText(app, '.data-header-left', `Query returned 6 rows • ${searched.length} matches`);
    assert.deepEqual((await grid(app)).rows, searched);

    await openHeaderMenu(app, 'city');
    await click(app, '.header-context-menu .context-menu-item', '⊃Filter: Contains...');
    await app.type(await focusedField(app), 'TO');
    await click(app, '.filter-input-actions .btn-primary', 'Apply');
    await waitText(app, '.filter-chip', 'city contains "TO" ✕');
    const kept = searched.filter((r) => r[0].toLowerCase().includes('to'));
    assert.deepEqual((await grid(app)).rows, kept);
    await waitText(app, '.search-results-count', `Found ${kept.length} matches`);
    assert.equal(await textOf(app, '.filters-count'), bare(`${kept.length} of ${searched.length} rows`));

    // statistics are the file's: a computed column has none
    await openHeaderMenu(app, 'n');
    await click(app, '.header-context-menu .context-menu-item', '📊View Statistics');
    await waitText(app, '.error-message', `⚠️Error loading statistics: ${INTERNAL}`);
    await gone(app, '.modal-overlay');

    await click(app, '.sql-actions button', 'Show Original');
    await gone(app, '.error-message');
    // the search and the filter carry over to the preview
    const preview = page.rows.filter((r) => r.some((c) => c.toLowerCase().includes('o')) && r[4].toLowerCase().includes('to'));
    await waitText(app, '.filters-count', `${preview.length} of ${page.rows.filter((r) => r.some((c) => c.toLowerCase().includes('o'))).length} rows`);
    assert.deepEqual(
      (await grid(app)).rows,
      [...preview].sort((a, b) => Number(a[2]) - Number(b[2])),
    );
    await click(app, '.filter-chip-remove');
    await click(app, '.search-clear');
    await gone(app, '.filters-bar');
    await showing(app, 1, 250, 3000);
  });

  step('switches through the three themes', async () => {
    const state = () =>
      app.execute(`return { theme: document.documentElement.dataset.theme, stored: localStorage.getItem('lumvale-theme'),
        tip: document.querySelector('.header-right .btn-icon').title,
        desktop: matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light' }`);
    const start = await state();
    assert.equal(start.stored, 'system');
    assert.equal(start.theme, start.desktop);
    for (const [choice, label] of [['light', 'Light'], ['dark', 'Dark'], ['system', 'System']]) {
      await click(app, '.header-right .btn-icon');
      await waitFor(`the ${choice} theme`, async () => (await state()).stored === choice);
      const now = await state();
      assert.equal(now.tip, `Theme: ${label} (click to change)`);
      assert.equal(now.theme, choice === 'system' ? now.desktop : choice);
      const background = now.theme === 'dark' ? 'rgb(24, 19, 14)' : 'rgb(255, 251, 245)';
      await waitFor(`the ${now.theme} page background`, async () =>
        (await app.execute('return getComputedStyle(document.body).backgroundColor')) === background);
    }
  });

  step('copies a column name into a query that the guard refuses', async () => {
    await openHeaderMenu(app, 'name');
    await click(app, '.header-context-menu .context-menu-item', '📋Copy Column Name');
    await gone(app, '.header-context-menu');
    await retype(app, 'SELECT ');
    await chord(app, KEY.ctrl, 'v');
    await waitFor('the name pasted', async () => (await sqlText(app)) === 'SELECT name');
    await app.type(await app.find('.sql-input'), ' FROM parquet_table; DROP TABLE parquet_table');
    await press(app, [KEY.escape]); // away with any suggestions
    await click(app, '.sql-actions .btn-primary', '▶Run Query');
    await waitText(
      app,
      '.error-message',
      "⚠️Query error: Invalid query: Forbidden keyword 'DROP' found. Only SELECT queries are allowed.",
    );
    await idle(app);
    // the preview stays on screen
    await showing(app, 1, 250, 3000);
  });

  step('reports a damaged file and a file deleted after it was picked', async () => {
    await pickInDialog(desk, app, damaged);
    await waitText(app, '.file-name', 'damaged.parquet');
    await waitText(app, '.error-message', `⚠️Error reading file: ${NOT_PARQUET}`);
    await gone(app, '.data-card');
    assert.equal(await textOf(app, '.header-right .btn-secondary'), null);
    assert.match(await textOf(app, '.file-meta'), /^[\d.]+KB•0rows•columns$/);
    assert.equal(await textOf(app, '.sql-card .sql-header h2'), bare('SQL Query'));

    await pickInDialog(desk, app, doomed);
    await waitText(app, '.file-name', 'doomed.parquet');
    await gone(app, '.error-message');
    await showing(app, 1, 250, 600);
    rmSync(doomed);
    await click(app, '.pagination-center button', 'Next');
    await waitText(app, '.error-message', `⚠️Error reading file: ${NOT_FOUND}`);
    await gone(app, '.data-card');
  });

  step('ends with status 0 when the window is closed, its errors all accounted for', async () => {
    assert.deepEqual(await app.execute('return window.sessionConsoleErrors'), []);
    await closeFromDesktop(desk, app);
    assert.equal(app.status(), '0');
    assert.deepEqual((await desk.windows()).length, 0);
    const errors = app.stderr().split('\n').filter((l) => l.startsWith('[ERROR] '));
    assert.equal(errors.length, 4, errors.join('\n'));
    assert.equal(errors[0], "[ERROR] Database error: Invalid parameter name: Column 'n' not found");
    assert.equal(errors[1], "[ERROR] SQL validation failed: Forbidden keyword 'DROP' found");
    assert.ok(errors[2].startsWith('[ERROR] Invalid file format: '), errors[2]);
    assert.equal(errors[3], `[ERROR] File not found: ${doomed}`);
  });
});
