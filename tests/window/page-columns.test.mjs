// The column panel on a file of 1,000 columns in the real window, where it
// draws only the items in view: its scroll height stays that of the whole list
// wherever it stands, the last item ends where the list ends, the search lists
// its matches, and a box far down the list hides its own column in the grid.
// (That the panel lists every column is checked on a wider file in
// page-wide.test.mjs.)

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { Desktop, makeFixture, waitFor } from './lib/harness.mjs';
import { ENGLISH, byText, grid, textOf, textsOf, waitForText } from './lib/page.mjs';

const COLUMNS = 1000;
const names = Array.from({ length: COLUMNS }, (_, c) => `c${c}`);

describe('the column panel on 1,000 columns', () => {
  let desk;
  let app;

  before(async () => {
    desk = await Desktop.start();
    const file = await makeFixture(
      join(desk.tmp, 'columns.parquet'),
      `SELECT ${names.map((n, c) => `CAST(i + ${c} AS INTEGER) AS ${n}`).join(', ')} FROM range(3) t(i)`,
    );
    app = await desk.launch({ args: [file], env: ENGLISH });
    await app.setTimeouts({ script: 60000 });
    await waitForText(app, '.data-header-left', `Showing 1-3 of 3 rows•${COLUMNS} columns`, 60000);
    await app.click(await byText(app, '.header .btn', '⊞ Columns'));
    await waitFor('the panel', () => app.execute('return document.querySelector(".sidebar .column-item")'));
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  // Scrolls the panel a view at a time from the top; at each stop, the names
  // drawn and where the list and its last drawn item end.
  const walk = () =>
    app.executeAsync(`const done = arguments[arguments.length - 1];
      const content = document.querySelector('.sidebar-content');
      const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      (async () => {
        const stops = [];
        content.scrollTop = 0;
        await frames();
        for (;;) {
          const items = [...content.querySelectorAll('.column-item')];
          stops.push({
            names: items.map((i) => i.querySelector('.column-name').textContent),
            scrollHeight: content.scrollHeight,
            lastBottom: items.at(-1).getBoundingClientRect().bottom - content.getBoundingClientRect().top + content.scrollTop,
          });
          if (content.scrollTop + content.clientHeight >= content.scrollHeight - 1) break;
          content.scrollTop += content.clientHeight;
          await frames();
        }
        done(stops);
      })();`);

  it('keeps the height of the whole list at every stop, and ends with the last column', async () => {
    assert.equal(await textOf(app, '.sidebar-footer'), `${COLUMNS} of ${COLUMNS} columns visible`);
    const stops = await walk();
    assert.ok(stops.length > 10, `${stops.length} stops`);
    const drawn = Math.max(...stops.map((s) => s.names.length));
    assert.ok(drawn < 200, `${drawn} items drawn at once`);

    const heights = new Set(stops.map((s) => s.scrollHeight));
    assert.equal(heights.size, 1, `scroll heights ${[...heights]}`);
    // At the bottom the last column's item ends at the list's end, above the
    // panel body's 16 px padding.
    const end = stops.at(-1);
    assert.equal(end.names.at(-1), names.at(-1));
    assert.ok(Math.abs(end.scrollHeight - 16 - end.lastBottom) <= 1, `${end.lastBottom} of ${end.scrollHeight}`);
  });

  it('lists the matches of a search, and a box far down hides its own column', async () => {
    const field = await app.find('.column-search');
    await app.type(field, 'c9');
    // c9, c90-c99 and c900-c999
    await waitFor('111 matches', async () => (await textsOf(app, '.column-item .column-name')).length === 111);
    const listed = await textsOf(app, '.column-item .column-name');
    assert.deepEqual(listed, names.filter((n) => n.includes('c9')));

    await app.execute(`document.querySelector('.sidebar-content').scrollTop = 1e9`);
    const box = await waitFor('the item of c999', () =>
      app.execute(`return [...document.querySelectorAll('.column-item')]
        .find((i) => i.querySelector('.column-name').textContent === 'c999')?.querySelector('input') ?? null`),
    );
    await app.click(Object.values(box)[0]);
    await waitForText(app, '.sidebar-footer', `${COLUMNS - 1} of ${COLUMNS} columns visible`);
    // The grid's far right now ends with the column before it.
    await waitFor('c998 the grid\'s last column', async () => {
      await app.execute(`document.querySelector('.data-card .table-wrapper').scrollLeft = 1e9`);
      return (await grid(app))?.header.at(-1) === 'c998';
    });
    assert.equal(await textOf(app, '.data-header-left'), `Showing 1-3 of 3 rows•${COLUMNS - 1} columns`);
  });
});
