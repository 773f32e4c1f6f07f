// A file of thousands of columns in the real window, as a user checks it: the
// first and the last column can be scrolled to, a column keeps its width
// while the table scrolls down and back, the search counts and a filter chip
// work, and the column panel lists every column.
//
// The grid and the panel draw only what is in view, so each check scrolls to
// what it looks at, as the user would.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { Desktop, makeFixture, waitFor } from './lib/harness.mjs';
import { ENGLISH, Key, byText, clickMenuItem, clickText, rightClick, textOf, textsOf, waitForText } from './lib/page.mjs';

const COLUMNS = 3000;
const name = (i) => `c${String(i).padStart(4, '0')}`;
const names = Array.from({ length: COLUMNS }, (_, i) => name(i));

// Scrolls the element to (left, top) and waits for the frame that shows it.
const scroll = (app, css, left, top) =>
  app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const el = document.querySelector(arguments[0]);
     if (arguments[1] !== null) el.scrollLeft = arguments[1];
     if (arguments[2] !== null) el.scrollTop = arguments[2];
     requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() =>
       done({ left: el.scrollLeft, top: el.scrollTop, width: el.scrollWidth, height: el.scrollHeight }))));`,
    css,
    left,
    top,
  );

// The drawn header cells that lie inside the table's view, by name, with their widths.
const headersInView = (app) =>
  app.execute(`const w = document.querySelector('.table-wrapper').getBoundingClientRect();
    return [...document.querySelectorAll('thead th')].filter((th) => {
      const r = th.getBoundingClientRect();
      return r.right > w.left && r.left < w.right;
    }).map((th) => ({ name: th.childNodes[0]?.nodeType === Node.TEXT_NODE ? th.childNodes[0].textContent : th.textContent,
                      width: th.getBoundingClientRect().width }));`);

describe('a file of thousands of columns', () => {
  let desk;
  let app;
  let file;

  before(async () => {
    desk = await Desktop.start({ windowManager: true });
    // Every column an integer: column i holds row * (i % 97 + 1), so widths differ by column.
    const select = names.map((n, i) => `CAST(range * ${(i % 97) + 1} AS INTEGER) AS ${n}`).join(', ');
    file = await makeFixture(join(desk.tmp, 'wide.parquet'), `SELECT ${select} FROM range(200)`);
    app = await desk.launch({ args: [file], env: ENGLISH });
    await waitForText(app, '.data-header-left', `Showing 1-100 of 200 rows•${COLUMNS} columns`, 60000);
    await waitFor('the grid', () => app.execute(`return !!document.querySelector('tbody tr.data-row') && !document.querySelector('.loader-overlay')`));
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  it('scrolls to the first and to the last column, and draws only what is in view', async () => {
    const start = await headersInView(app);
    assert.equal(start[0].name, name(0));
    const drawn = await app.execute(`return document.querySelectorAll('tbody td').length`);
    assert.ok(drawn < 100 * 200, `${drawn} cells in the document`);

    const end = await scroll(app, '.table-wrapper', 1e9, null);
    assert.ok(end.left > 0 && end.width > COLUMNS * 50, JSON.stringify(end));
    const last = await headersInView(app);
    assert.equal(last.at(-1).name, name(COLUMNS - 1));
    // the last row of the last column too
    await scroll(app, '.table-wrapper', null, 1e9);
    const corner = await app.execute(`const rows = document.querySelectorAll('tbody tr.data-row');
      const tr = rows[rows.length - 1];
      return [tr.getAttribute('aria-rowindex'), tr.cells[tr.cells.length - 1].textContent]`);
    assert.deepEqual(corner, ['101', String(99 * (((COLUMNS - 1) % 97) + 1))]);

    await scroll(app, '.table-wrapper', 0, 0);
    assert.equal((await headersInView(app))[0].name, name(0));
  });

  it('keeps each column the width of its header and its cells while scrolling down and back', async () => {
    const widths = async () => Object.fromEntries((await headersInView(app)).map((h) => [h.name, h.width]));
    const before = await widths();
    const probe = Object.keys(before).slice(0, 8);
    assert.ok(probe.length === 8, JSON.stringify(before));

    await scroll(app, '.table-wrapper', null, 1e9);
    const cells = await app.execute(`const rows = document.querySelectorAll('tbody tr.data-row');
      return [...rows[rows.length - 1].cells].slice(0, 8).map((td) => td.getBoundingClientRect().width)`);
    assert.deepEqual(cells, probe.map((n) => before[n]), 'the bottom row lines up with the header');

    await scroll(app, '.table-wrapper', 5000, null);
    await scroll(app, '.table-wrapper', 0, 0);
    const after = await widths();
    assert.deepEqual(probe.map((n) => after[n]), probe.map((n) => before[n]));
  });

  it('counts the rows a search finds and filters by a chip from the header menu', async () => {
    const page = (await app.invoke('get_parquet_preview', { filePath: file, limit: 100, offset: 0 })).value;
    const holding = (needle) => page.rows.filter((r) => r.some((c) => c.includes(needle))).length;
    // a text that some rows hold and others do not
    const needle = ['9409', '4950', '960', '77'].find((n) => holding(n) > 1 && holding(n) < 100);
    const found = holding(needle);

    const search = await app.find('.search-input');
    await app.type(search, needle);
    await waitForText(app, '.search-results-count', `Found ${found} matches`);
    await clickText(app, '.search-clear', '✕');
    await waitFor('the search to clear', async () => (await textOf(app, '.search-results-count')) === null);

    await rightClick(desk, app, await byText(app, 'thead th', name(1)));
    await clickMenuItem(app, '.header-context-menu', 'Filter: Greater than...');
    await app.type(await app.waitForElement('.header-context-menu .filter-input-field'), `150${Key.Enter}`);
    await waitForText(app, '.filters-count', `${page.rows.filter((r) => Number(r[1]) > 150).length} of 100 rows`);
    assert.deepEqual(await textsOf(app, '.filter-chip'), [`${name(1)} > 150 ✕`]);
    assert.equal(await app.execute(`return [...document.querySelectorAll('thead th')].filter((th) => th.classList.contains('has-filter')).length`), 1);

    await clickText(app, '.filters-bar .btn', 'Clear All');
    await waitFor('the filters to go', async () => !(await app.execute('return document.querySelector(".filters-bar")')));
  });

  it('lists every column in the column panel', async () => {
    await clickText(app, '.header-right .btn', '⊞ Columns');
    await app.waitForElement('.sidebar .column-item');
    const listed = await app.executeAsync(`const done = arguments[arguments.length - 1];
      const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const box = document.querySelector('.sidebar-content');
      const seen = new Set();
      (async () => {
        // The end is within a pixel (scroll positions round), or where the
        // position stops moving: an exact test could step on forever.
        for (let top = 0, last = -1; ; top += box.clientHeight) {
          box.scrollTop = top;
          await frames();
          for (const el of box.querySelectorAll('.column-name')) seen.add(el.textContent);
          if (box.scrollTop + box.clientHeight >= box.scrollHeight - 1 || box.scrollTop === last) break;
          last = box.scrollTop;
        }
        done([...seen]);
      })();`);
    assert.deepEqual(listed, names);
    assert.match(await textOf(app, '.sidebar-footer'), new RegExp(`${COLUMNS}\\D+${COLUMNS}`));
  });
});
