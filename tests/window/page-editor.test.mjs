// The SQL editor, the column panel and the statistics dialog in the real
// window: completion from the keyboard, a query and the way back, the
// clipboard as another program reads it, and the statistics figures.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { Desktop, makeFixture, waitFor } from './lib/harness.mjs';
import { ENGLISH, Key, byText, clickMenuItem, clickText, clipboard, grid, nextFrame, retype, rightClick, textOf, textsOf, waitForText } from './lib/page.mjs';

const Home = '\uE011';
const Left = '\uE012';
const INTERNAL = 'An internal error occurred. Please try again or restart the application.';

describe('the SQL editor, the column panel and the statistics dialog', () => {
  let desk;
  let app;
  let editor;

  const value = () => app.execute('return arguments[0].value', app.ref(editor));
  const suggestions = () =>
    app.execute(`const list = document.querySelector('.sql-suggestions');
      return list && [...list.querySelectorAll('.sql-suggestion-item')].map((row) =>
        (row.classList.contains('selected') ? '> ' : '') + row.textContent.replace(/\\s+/g, ' ').trim())`);
  const gone = (css) => waitFor(`${css} to go`, async () => !(await app.execute('return document.querySelector(arguments[0])', css)));

  before(async () => {
    desk = await Desktop.start();
    const file = await makeFixture(
      join(desk.tmp, 'scores.parquet'),
      "SELECT range AS id, CASE WHEN range = 10 THEN NULL ELSE range + 1 END AS score, 'n' || range AS name FROM range(11)",
    );
    app = await desk.launch({ args: [file], env: ENGLISH });
    await waitForText(app, '.data-header-left', 'Showing 1-11 of 11 rows•3 columns');
    editor = await app.find('.sql-input');
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  it('completes from the keyboard: Tab and Enter accept, Enter adds no line break', async () => {
    await retype(app, editor, 'sel');
    await nextFrame(app);
    await waitFor('the list', async () => (await suggestions())?.[0] === '> KW SELECT');
    await app.type(editor, Key.Tab);
    await waitFor('the list to close', async () => (await suggestions()) === null);
    assert.equal(await value(), 'SELECT');
    assert.equal(await app.execute('return document.activeElement === arguments[0]', app.ref(editor)), true);

    await app.type(editor, ' * FROM parq');
    await nextFrame(app);
    await waitFor('the list', async () => JSON.stringify(await suggestions()) === '["> TBL parquet_table"]');
    await app.type(editor, Key.Enter);
    await waitFor('the list to close', async () => (await suggestions()) === null);
    assert.equal(await value(), 'SELECT * FROM parquet_table');
    // with the list closed, Enter is a line break again
    await app.type(editor, Key.Enter);
    assert.equal(await value(), 'SELECT * FROM parquet_table\n');
  });

  it('with no word before the caret, Enter and Tab close the list and do their own work', async () => {
    const listOpen = async () => {
      await nextFrame(app);
      await waitFor('the list', async () => (await suggestions())?.[0] === '> KW SELECT');
    };
    await retype(app, editor, 'x sel');
    await listOpen();
    await app.type(editor, `${Home}${Key.Enter}`);
    await waitFor('the list to close', async () => (await suggestions()) === null);
    assert.equal(await value(), '\nx sel');

    await retype(app, editor, 'x sel');
    await listOpen();
    await app.type(editor, `${Left}${Left}${Left}${Key.Tab}`);
    await waitFor('the focus to move on', async () => !(await app.execute('return document.activeElement === arguments[0]', app.ref(editor))));
    assert.equal(await suggestions(), null);
    assert.equal(await value(), 'x sel');
  });

  it('straightens a curly quote typed in the middle and keeps typing there', async () => {
    await retype(app, editor, 'WHERE a = 1');
    await app.type(editor, `${Home}\u2019x`);
    assert.equal(await value(), "'xWHERE a = 1");
  });

  it('runs a query, fails the statistics of a computed column, and returns with Show Original', async () => {
    await retype(app, editor, 'SELECT id, score * 2 AS doubled FROM parquet_table WHERE id < 3');
    // the last word, 3, has no completion: the list is gone once the frame after the edit has run
    await nextFrame(app);
    await waitFor('the list to close', async () => (await suggestions()) === null);
    await app.click(await byText(app, '.sql-actions .btn', '▶ Run Query'));
    await waitForText(app, '.data-header-left', 'Query returned 3 rows');
    assert.deepEqual(await grid(app), { header: ['id', 'doubled'], rows: [['0', '2'], ['1', '4'], ['2', '6']] });
    assert.deepEqual(await textsOf(app, '.header-right .btn'), [], 'no Columns button in query mode');

    await rightClick(desk, app, await byText(app, 'thead th', 'doubled'));
    await clickMenuItem(app, '.header-context-menu', 'View Statistics');
    await waitForText(app, '.error-message', `⚠️ Error loading statistics: ${INTERNAL}`);
    await gone('.modal-overlay');

    await clickText(app, '.sql-actions .btn', 'Show Original');
    await waitForText(app, '.data-header-left', 'Showing 1-11 of 11 rows•3 columns');
    assert.deepEqual((await grid(app)).header, ['id', 'score', 'name']);
    assert.equal(await app.execute('return document.querySelector(".error-message")'), null);
    assert.deepEqual(await textsOf(app, '.sql-actions .btn'), ['▶ Run Query']);
  });

  it('shows the statistics of a file column with the backend figures', async () => {
    await clickText(app, '.header-right .btn', '⊞ Columns');
    const item = await byText(app, '.column-item .column-name', 'score');
    await rightClick(desk, app, item);
    await clickMenuItem(app, '.context-menu', 'View Statistics');

    await app.waitForElement('.modal-content .stats-section');
    assert.equal(await textOf(app, '.modal-header h2'), 'score');
    assert.equal(await textOf(app, '.modal-header-meta'), 'BIGINT Nullable');
    const shown = await app.execute(`return [...document.querySelectorAll('.modal-body .stats-section')].map((s) => [
      s.querySelector('h3').textContent,
      [...s.querySelectorAll('.stat-item')].map((c) => c.querySelector('.stat-label').textContent + ': ' + c.querySelector('.stat-value').textContent)])`);
    // 1 to 10 and one NULL, which counts as a distinct value
    assert.deepEqual(shown, [
      ['Count Statistics', ['Count: 11', 'Null Count: 1', 'Unique Values: 11']],
      ['Value Range', ['Min Value: 1', 'Max Value: 10']],
      ['Numeric Statistics', ['Mean: 5.50', 'Median: 5.50', 'Std Deviation: 3.03']],
    ]);

    await app.click(await app.find('.modal-close'));
    await gone('.modal-overlay');
  });

  for (const [place, target, menu, name] of [
    ['column panel', '.column-item .column-name', '.context-menu', 'name'],
    ['table header', 'thead th', '.header-context-menu', 'id'],
  ]) {
    it(`copies the column name from the ${place}'s menu to the clipboard`, async () => {
      await rightClick(desk, app, await byText(app, target, name));
      await clickMenuItem(app, menu, 'Copy Column Name');
      await waitFor('the clipboard', async () => (await clipboard(desk).catch(() => '')) === name);
      await gone(menu);
    });
  }
});
