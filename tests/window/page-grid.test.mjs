// The data grid and its header menu in the real window: cells as text, the
// menu opened by a real right click low in the window, a filter typed into
// it, sorting by header clicks, the last page, no context menu of the web
// view's own, and the page's font in its controls.
//
// No window manager: the window keeps its 800 x 600, so the table's header
// row stands in the lower part of the window.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { Desktop, makeFixture, waitFor } from './lib/harness.mjs';
import { ENGLISH, Key, byText, clickMenuItem, clickText, grid, rightClick, nativeMenus, textOf, textsOf, waitForText } from './lib/page.mjs';

const MARKUP = '<b>x</b><img src=x onerror="window.injected = 1">';

// The fixture's amounts are texts, some NULL, the others 0 to 22: the sort and
// the filter must take them as numbers.
const amountOf = (id) => (id % 50 === 7 ? 'NULL' : String((id * 7) % 23));
const firstPage = Array.from({ length: 100 }, (_, id) => id);

describe('the grid and its header menu', () => {
  let desk;
  let app;

  const column = async (name) => {
    const { header, rows } = await grid(app);
    const i = header.indexOf(name);
    assert.notEqual(i, -1, `${name} in ${header}`);
    return rows.map((r) => r[i]);
  };

  before(async () => {
    desk = await Desktop.start();
    const file = await makeFixture(
      join(desk.tmp, 'grid.parquet'),
      `SELECT range AS id,
              CASE WHEN range % 50 = 7 THEN NULL ELSE CAST(range * 7 % 23 AS VARCHAR) END AS amount,
              CASE WHEN range = 3 THEN '${MARKUP.replaceAll("'", "''")}' ELSE 'item ' || range END AS label
       FROM range(250)`,
    );
    app = await desk.launch({ args: [file], env: ENGLISH });
    await waitForText(app, '.data-header-left', 'Showing 1-100 of 250 rows•3 columns');
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  it('shows a cell that holds markup as its text', async () => {
    assert.equal((await column('label'))[3], MARKUP);
    const cell = await app.execute(`const td = document.querySelectorAll('tbody tr.data-row')[3].cells[2];
      return { title: td.title, elements: td.children.length, injected: window.injected ?? null,
               strayImages: document.querySelectorAll('.data-card img, .data-card b').length }`);
    assert.deepEqual(cell, { title: MARKUP, elements: 0, injected: null, strayImages: 0 });
  });

  it('opens the menu upward from a right click low in the window, and filters greater than 10', async () => {
    const header = await byText(app, 'thead th', 'amount');
    const pointer = await rightClick(desk, app, header);
    const view = await app.execute('return [innerWidth, innerHeight]');
    assert.ok(pointer.y > 0.6 * view[1], `the header at ${pointer.y} of ${view[1]}`);

    const menu = await waitFor('the menu, at rest', () =>
      app.execute(`const m = document.querySelector('.header-context-menu');
        return m && m.getAnimations().length === 0 && { ...m.getBoundingClientRect().toJSON(), maxHeight: getComputedStyle(m).maxHeight }`),
    );
    // its bottom edge at the pointer, all of it above
    assert.ok(Math.abs(menu.bottom - pointer.y) <= 1, `menu bottom ${menu.bottom}, pointer ${pointer.y}`);
    assert.ok(menu.top >= 0 && menu.top < pointer.y, `menu top ${menu.top}`);
    assert.equal(menu.maxHeight, `${pointer.y - 8}px`);

    await clickMenuItem(app, '.header-context-menu', 'Filter: Greater than...');
    const field = await app.waitForElement('.header-context-menu .filter-input-field');
    assert.equal(await textOf(app, '.filter-input-label'), 'Greater than:');
    assert.equal(await app.execute('return document.activeElement === arguments[0]', app.ref(field)), true);
    await app.type(field, `10${Key.Enter}`);

    await waitFor('the menu to close', async () => !(await app.execute('return document.querySelector(".header-context-menu")')));
    const kept = firstPage.filter((id) => amountOf(id) !== 'NULL' && Number(amountOf(id)) > 10);
    assert.deepEqual(await textsOf(app, '.filter-chip'), ['amount > 10 ✕']);
    assert.equal(await textOf(app, '.filters-count'), `${kept.length} of 100 rows`);
    assert.deepEqual((await column('id')).map(Number), kept);
    assert.equal(await app.execute(`return [...document.querySelectorAll('thead th')].map((th) => th.classList.contains('has-filter')).join()`),
      'false,true,false');

    await clickText(app, '.filters-bar .btn', 'Clear All');
    await waitFor('the filters to go', async () => !(await app.execute('return document.querySelector(".filters-bar")')));
    assert.equal((await column('id')).length, 100);
  });

  it('sorts by header clicks: numbers by value, NULL last ascending and first descending', async () => {
    const header = await byText(app, 'thead th', 'amount');
    const byAmount = (direction) => {
      const numbers = firstPage.filter((id) => amountOf(id) !== 'NULL').map(amountOf).sort((a, b) => (a - b) * direction);
      const nulls = firstPage.filter((id) => amountOf(id) === 'NULL').map(amountOf);
      return direction > 0 ? [...numbers, ...nulls] : [...nulls, ...numbers];
    };

    await app.click(header);
    await waitForText(app, 'thead th:nth-child(2)', 'amount ▲');
    assert.deepEqual(await column('amount'), byAmount(1));

    await app.click(header);
    await waitForText(app, 'thead th:nth-child(2)', 'amount ▼');
    assert.deepEqual(await column('amount'), byAmount(-1));
  });

  it('shows the last page with Last', async () => {
    await clickText(app, '.pagination-center .btn', 'Last');
    await waitForText(app, '.data-header-left', 'Showing 201-250 of 250 rows•3 columns');
    await waitFor('the last page', async () => (await column('id')).length === 50 && !(await app.execute('return document.querySelector(".loader-overlay")')));
    // still sorted, by the header's sort
    assert.deepEqual((await column('id')).map(Number).sort((a, b) => a - b), Array.from({ length: 50 }, (_, i) => 200 + i));
    assert.equal(await textOf(app, 'thead th:nth-child(2)'), 'amount ▼');
    const bar = await app.execute(`return {
      page: document.querySelector('.page-input').value,
      of: document.querySelector('.pagination-center').textContent.match(/of\\s*(\\d+)/)[1],
      disabled: [...document.querySelectorAll('.pagination-center .btn')].map((b) => b.textContent.trim() + (b.disabled ? ' off' : ' on')) }`);
    assert.deepEqual(bar, { page: '3', of: '3', disabled: ['First on', 'Previous on', 'Next off', 'Last off'] });
  });

  it("shows the web view's own context menu nowhere, the page's own on a header", async () => {
    await app.execute(`window.rightClicks = [];
      window.addEventListener('contextmenu', (e) => window.rightClicks.push(e), true)`);
    for (const [target, headerMenu] of [
      ['.search-input', false],
      ['.sql-input', false],
      ['.page-input', false],
      ['.file-name', false],
      ['thead th', true],
    ]) {
      await rightClick(desk, app, await app.find(target));
      const seen = await waitFor(`the right click on ${target}`, () => app.execute('const e = window.rightClicks.splice(0)[0]; return e ? { prevented: e.defaultPrevented } : null'));
      assert.equal(seen.prevented, true, `${target}: the page kept the event from the web view`);
      assert.equal(await nativeMenus(desk), 0, `${target}: no menu of the web view's own`);
      assert.equal(await app.execute('return document.querySelector(".header-context-menu") !== null'), headerMenu, target);
    }
  });

  it("writes the menu entries and the fields in the page's own font", async () => {
    await rightClick(desk, app, await byText(app, 'thead th', 'id'));
    await app.waitForElement('.header-context-menu .context-menu-item');
    const fonts = await app.execute(`return Object.fromEntries(
      ['body', '.header-context-menu .context-menu-item', '.search-input', '.page-input', '.rows-select-styled']
        .map((css) => [css, getComputedStyle(document.querySelector(css)).fontFamily]))`);
    for (const [css, font] of Object.entries(fonts)) assert.equal(font, fonts.body, css);
  });
});
