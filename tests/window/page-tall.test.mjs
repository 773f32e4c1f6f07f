// A query result taller than the web view can lay out (a million rows of
// about 37 px would be 37 million px; WebKit stops near 33.5 million), in
// the real window: the first, a middle and the very last row can each be
// scrolled to and read, the rows in view follow one another without a gap,
// and the header stays at the top with its width.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { Desktop, makeFixture, waitFor } from './lib/harness.mjs';
import { ENGLISH, byText, retype, waitForText } from './lib/page.mjs';

const ROWS = 1_000_000;

// Scrolls the table to `top` (a fraction of its scroll range when below 1)
// and reports, once the frame that shows it is drawn, the data rows that lie
// in the view below the sticky header.
const scrollTo = (app, top) =>
  app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const el = document.querySelector('.data-card .table-wrapper');
     const range = el.scrollHeight - el.clientHeight;
     el.scrollTop = arguments[0] <= 1 ? arguments[0] * range : arguments[0];
     requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(() => {
       const view = el.getBoundingClientRect();
       const head = document.querySelector('.data-card thead th').getBoundingClientRect();
       const rows = [...document.querySelectorAll('.data-card tbody tr.data-row')]
         .map((tr) => ({ tr, r: tr.getBoundingClientRect() }))
         .filter(({ r }) => r.bottom > head.bottom + 1 && r.top < view.bottom - 1)
         .map(({ tr, r }) => ({ index: Number(tr.getAttribute('aria-rowindex')), text: tr.cells[0].textContent,
                                 top: r.top, bottom: r.bottom }));
       done({ scrollTop: el.scrollTop, range, scrollHeight: el.scrollHeight, rows,
              view: { top: view.top, bottom: el.getBoundingClientRect().top + el.clientHeight },
              head: { top: head.top, bottom: head.bottom, width: head.width } });
     })));`,
    top,
  );

describe('a query result of a million rows', () => {
  let desk;
  let app;

  before(async () => {
    // With a window manager the window maximizes when the file opens, so many rows are in view.
    desk = await Desktop.start({ windowManager: true });
    const file = await makeFixture(join(desk.tmp, 'small.parquet'), 'SELECT range AS id FROM range(3)');
    app = await desk.launch({ args: [file], env: ENGLISH });
    await waitForText(app, '.data-header-left', 'Showing 1-3 of 3 rows•1 columns');
    await retype(app, await app.find('.sql-input'), `SELECT i FROM range(${ROWS}) t(i)`);
    await app.click(await byText(app, '.sql-actions .btn', '▶ Run Query'));
    await waitForText(app, '.data-header-left', 'Query returned 1,000,000 rows', 60000);
    await waitFor('the first rows', () => app.execute(`return document.querySelector('tbody tr.data-row') !== null`));
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  // Rows in view are consecutive, each reads its own number, and they stand edge to edge.
  const assertContiguous = (rows) => {
    assert.ok(rows.length > 3, `rows in view: ${JSON.stringify(rows)}`);
    rows.forEach((row, i) => {
      assert.equal(row.text, String(row.index - 2), `row ${row.index} reads its own number`);
      if (i > 0) {
        assert.equal(row.index, rows[i - 1].index + 1);
        assert.ok(Math.abs(row.top - rows[i - 1].bottom) < 1, `row ${row.index} follows the one above`);
      }
    });
  };

  it('scrolls to the last row, to the middle and back to the first', async () => {
    const top = await scrollTo(app, 0);
    assertContiguous(top.rows);
    assert.equal(top.rows[0].index, 2);
    assert.ok(Math.abs(top.rows[0].top - top.head.bottom) < 1, 'the first row right below the header');
    assert.ok(top.scrollHeight < 33_000_000, `scroll height ${top.scrollHeight}`);

    const end = await scrollTo(app, 1);
    assertContiguous(end.rows);
    const lastRow = end.rows.at(-1);
    assert.equal(lastRow.index, ROWS + 1);
    assert.equal(lastRow.text, String(ROWS - 1));
    assert.ok(lastRow.bottom <= end.view.bottom + 1, `the last row ends inside the view: ${JSON.stringify(end)}`);
    // the header stays at the top of the view, as wide as before
    assert.ok(Math.abs(end.head.top - end.view.top) < 1);
    assert.equal(end.head.width, top.head.width);

    const middle = await scrollTo(app, 0.5);
    assertContiguous(middle.rows);
    const seen = middle.rows[0].index - 2;
    assert.ok(Math.abs(seen - ROWS / 2) < ROWS / 100, `the middle shows row ${seen}`);

    const back = await scrollTo(app, 0);
    assert.equal(back.rows[0].index, 2);
    assert.equal(back.rows[0].text, '0');
  });

  it('moves by a few rows on a small scroll, with no row skipped or doubled', async () => {
    const from = await scrollTo(app, 400_000);
    assertContiguous(from.rows);
    const to = await scrollTo(app, 400_000 + 120);
    assertContiguous(to.rows);
    // 120 px of a body about 5 times shorter than the rows: some 15 rows of 40 px, never thousands
    const moved = to.rows[0].index - from.rows[0].index;
    assert.ok(moved > 0 && moved < 40, `a wheel step moved ${moved} rows`);
  });
});
