// The page's frame in the real window: how a file opens from the command line
// and from the dialog, what a broken file shows, the theme across a restart
// and the colours that each theme paints.
//
// LUMVALE_SCREENSHOTS=1 also writes docs/screenshots/light.png and dark.png.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Desktop, makeFixture, repo, run, waitFor } from './lib/harness.mjs';
import { ENGLISH, clickText, mainWindow, pixel, pointTo, settled, textOf, waitForText } from './lib/page.mjs';

const maximized = async (win) => {
  const state = await win.prop('_NET_WM_STATE');
  return state.includes('_NET_WM_STATE_MAXIMIZED_VERT') && state.includes('_NET_WM_STATE_MAXIMIZED_HORZ');
};

// A file that is there but whose contents do not read as Parquet.
const UNREADABLE = "This file doesn't appear to be a valid Parquet file. Please select a different file.";

describe('opening a file', () => {
  let desk;
  let counted;
  let picked;
  let broken;

  before(async () => {
    desk = await Desktop.start({ windowManager: true });
    counted = await makeFixture(join(desk.tmp, 'counted.parquet'), 'SELECT range AS n FROM range(1234567)');
    picked = await makeFixture(join(desk.tmp, 'picked.parquet'), "SELECT range AS id, 'row ' || range AS label FROM range(250)");
    broken = join(desk.tmp, 'broken.parquet');
    writeFileSync(broken, 'PAR1 but nothing else\n');
  });

  after(async () => {
    await desk?.stop();
  });

  it('from the command line: no size, the row count grouped by the locale; no size either when picked again', async () => {
    const app = await desk.launch({ args: [counted], env: ENGLISH });
    try {
      await waitForText(app, '.data-header-left', 'Showing 1-100 of 1,234,567 rows•1 columns');
      assert.equal(await textOf(app, '.file-name'), 'counted.parquet');
      // the shell refuses to size a file that was not picked: the line starts with the rows
      assert.equal(await textOf(app, '.file-meta'), '1,234,567 rows • 1 columns');

      // picked again in the dialog: the same path, so a reload from the first page, and still no size
      await clickText(app, '.pagination-center .btn', 'Next');
      await waitForText(app, '.data-header-left', 'Showing 101-200 of 1,234,567 rows•1 columns');
      await app.click(await app.find('.file-card .btn'));
      await desk.pickFile(counted);
      await waitForText(app, '.data-header-left', 'Showing 1-100 of 1,234,567 rows•1 columns');
      await waitFor('the load to end', async () => !(await app.execute('return document.querySelector(".loader-overlay")')));
      assert.equal(await textOf(app, '.file-meta'), '1,234,567 rows • 1 columns');
      // the shell would size it now; the page did not ask, its path being unchanged
      assert.equal((await app.invoke('plugin:fs|stat', { path: counted })).ok, true);
    } finally {
      await app.close();
    }
  });

  it('from the dialog: its size, a maximized window; then a broken file', async () => {
    const app = await desk.launch({ env: ENGLISH });
    try {
      const win = await mainWindow(desk);
      assert.equal(await maximized(win), false);
      assert.equal(await textOf(app, '.file-card-empty .file-name'), 'No file selected');

      await app.click(await app.find('.file-card .btn'));
      await desk.pickFile(picked);
      const kb = `${Number((statSync(picked).size / 1024).toFixed(1))} KB`;
      await waitForText(app, '.file-meta', `${kb} • 250 rows • 2 columns`);
      await waitForText(app, '.data-header-left', 'Showing 1-100 of 250 rows•2 columns');
      await waitFor('the maximized window', () => maximized(win));
      const grown = await desk.windowInfo(win.id);
      assert.ok(grown.width > 1300 && grown.height > 900, `${grown.width} x ${grown.height}`);

      await app.click(await app.find('.file-card .btn'));
      await desk.pickFile(broken);
      await waitForText(app, '.error-message', `⚠️ Error reading file: ${UNREADABLE}`);
      // the grid goes with the schema; the card keeps the size and counts nothing
      assert.equal(await app.execute('return document.querySelector(".data-card")'), null);
      assert.equal(await textOf(app, '.file-name'), 'broken.parquet');
      assert.equal(await textOf(app, '.file-meta'), `${statSync(broken).size} B • 0 rows • columns`);
    } finally {
      await app.close();
    }
  });
});

// What each theme paints, point by point: the palette's main surfaces.
const SURFACES = [
  // [what, where (viewport point from an element's box), light, dark]
  ['page background', { css: '.content-area', x: (r) => r.left + 8, y: (r) => r.top + 8 }, '#fffbf5', '#18130e'],
  ['header', { css: '.header', x: (r) => r.left + r.width / 2, y: (r) => r.top + 10 }, '#ffffff', '#27211a'],
  ['card', { css: '.sql-footer', x: (r) => r.left + r.width / 2, y: (r) => r.top + r.height / 2 }, '#ffffff', '#27211a'],
  ['SQL field', { css: '.sql-input', x: (r) => r.right - 20, y: (r) => r.bottom - 10 }, '#faf7f2', '#2e2820'],
  ['data header', { css: '.data-header', x: (r) => r.left + r.width / 2, y: (r) => r.top + 4 }, '#faf7f2', '#2e2820'],
  ['table header cell', { css: 'thead th:last-child', x: (r) => r.right - 6, y: (r) => r.top + 4 }, '#f59e0b', '#fbb040'],
  ['odd row', { css: 'tbody tr:nth-child(1) td:last-child', x: (r) => r.left + 3, y: (r) => r.top + 3 }, '#ffffff', '#27211a'],
  ['even row', { css: 'tbody tr:nth-child(2) td:last-child', x: (r) => r.left + 3, y: (r) => r.top + 3 }, '#faf7f2', '#2e2820'],
  ['run button', { css: '.sql-actions .btn-primary', x: (r) => r.left + 3, y: (r) => r.top + r.height / 2 }, '#f59e0b', '#fbb040'],
];

async function surfaces(desk, app) {
  // the pointer rests on the logo, away from anything that lights up under it
  await pointTo(desk, app, 20, 20);
  await settled(app);
  const png = await app.screenshot();
  const boxes = await app.execute(
    'return arguments[0].map((css) => document.querySelector(css)?.getBoundingClientRect().toJSON() ?? null)',
    SURFACES.map(([, at]) => at.css),
  );
  const seen = {};
  for (const [i, [what, at]] of SURFACES.entries()) {
    assert.ok(boxes[i], `${what}: ${at.css} is on the page`);
    seen[what] = await pixel(desk, png, at.x(boxes[i]), at.y(boxes[i]));
  }
  return { png, seen };
}

function saveScreenshot(name, png) {
  if (process.env.LUMVALE_SCREENSHOTS !== '1') return;
  const dir = join(repo, 'docs/screenshots');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, name), png);
}

describe('the theme', () => {
  let desk;
  let orders;

  before(async () => {
    desk = await Desktop.start({ windowManager: true });
    orders = await makeFixture(
      join(desk.tmp, 'orders_2024.parquet'),
      `SELECT 100000 + range AS order_id,
              DATE '2024-01-01' + CAST(range * 7 % 366 AS INTEGER) AS order_date,
              ['Ada Lovelace', 'Grace Hopper', 'Alan Turing', 'Katherine Johnson', 'Edsger Dijkstra',
               'Barbara Liskov', 'Donald Knuth', 'Frances Allen'][range % 8 + 1] AS customer,
              ['Portugal', 'Japan', 'Canada', 'Kenya', 'Norway', 'Chile', 'India'][range % 7 + 1] AS country,
              ['Espresso beans 1 kg', 'Oolong tea', 'Pour-over kettle', 'Ceramic mug', 'Burr grinder'][range % 5 + 1] AS product,
              1 + range * 7 % 9 AS quantity,
              CAST(3.5 + range * 37 % 4000 / 100.0 AS DECIMAL(8, 2)) AS unit_price,
              CASE WHEN range % 11 = 0 THEN NULL
                   ELSE ['shipped', 'delivered', 'processing', 'returned'][range % 4 + 1] END AS status
       FROM range(48210)`,
    );
  });

  after(async () => {
    await desk?.stop();
  });

  it('paints the palette of each theme; dark survives a restart; system follows the desktop', async () => {
    const first = await desk.launch({ args: [orders], env: ENGLISH });
    try {
      await waitForText(first, '.data-header-left', 'Showing 1-100 of 48,210 rows•8 columns');
      await waitFor('the maximized window', async () => maximized(await mainWindow(desk)));
      // nothing stored yet: the desktop's scheme, light under Xvfb, and the choice stored as "system"
      const theme = () => first.execute(`const b = document.querySelector('.header-right .btn-icon');
        return [document.documentElement.dataset.theme, localStorage.getItem('lumvale-theme'), b.title, b.textContent.trim()]`);
      assert.deepEqual(await theme(), ['light', 'system', 'Theme: System (click to change)', '💻']);

      const cycle = await first.find('.header-right .btn-icon');
      await first.click(cycle);
      assert.deepEqual(await theme(), ['light', 'light', 'Theme: Light (click to change)', '☀️']);
      const light = await surfaces(desk, first);
      saveScreenshot('light.png', light.png);

      await first.click(cycle);
      assert.deepEqual(await theme(), ['dark', 'dark', 'Theme: Dark (click to change)', '🌙']);
      const dark = await surfaces(desk, first);
      saveScreenshot('dark.png', dark.png);

      assert.deepEqual(light.seen, Object.fromEntries(SURFACES.map(([what, , l]) => [what, l])));
      assert.deepEqual(dark.seen, Object.fromEntries(SURFACES.map(([what, , , d]) => [what, d])));
    } finally {
      await first.close();
    }

    // a dark desktop now: the stored choice wins; "system" follows the desktop, an explicit one does not
    const second = await desk.launch({ env: { ...ENGLISH, GTK_THEME: 'Adwaita:dark' } });
    try {
      const theme = () => second.execute(`return [document.documentElement.dataset.theme,
        document.querySelector('.header-right .btn-icon').title]`);
      await waitFor('the theme to apply', async () => (await theme())[0] !== undefined);
      assert.deepEqual(await theme(), ['dark', 'Theme: Dark (click to change)']);
      const cycle = await second.find('.header-right .btn-icon');
      await second.click(cycle);
      assert.deepEqual(await theme(), ['dark', 'Theme: System (click to change)']);
      await second.click(cycle);
      assert.deepEqual(await theme(), ['light', 'Theme: Light (click to change)']);
    } finally {
      await second.close();
    }
  });
});

// The two breakpoints, by window width. No window manager: the window takes
// whatever size it is given.
describe('narrow windows', () => {
  let desk;
  let app;

  before(async () => {
    desk = await Desktop.start();
    const file = await makeFixture(join(desk.tmp, 'narrow.parquet'), 'SELECT range AS id, range * 2 AS twice FROM range(30)');
    app = await desk.launch({ args: [file], env: ENGLISH });
    await waitForText(app, '.file-meta', '30 rows • 2 columns');
    await clickText(app, '.header-right .btn', '⊞ Columns');
    await app.waitForElement('.sidebar');
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  for (const [width, panelFloats, metaShown] of [
    [901, false, true],
    [900, true, true],
    [601, true, true],
    [600, true, false],
  ]) {
    it(`at ${width} px the side panel ${panelFloats ? 'floats over the content' : 'stands beside the content'}, the meta line ${metaShown ? 'shows' : 'is hidden'}`, async () => {
      const win = await mainWindow(desk);
      await run('xdotool', ['windowsize', win.id, String(width), '700'], desk.env);
      await waitFor(`a viewport of ${width} x 700`, () => app.execute('return innerWidth === arguments[0] && innerHeight === 700', width));
      const layout = await app.execute(`const panel = document.querySelector('.sidebar').getBoundingClientRect();
        return { panel: [panel.left, panel.top, panel.right, panel.bottom],
                 contentRight: document.querySelector('.content-area').getBoundingClientRect().right,
                 metaShown: document.querySelector('.file-meta').getClientRects().length > 0 }`);
      // at the right edge from below the 56 px header to the bottom, either way
      assert.deepEqual(layout.panel, [width - 280, 56, width, 700]);
      // floating, it covers the content, which keeps the whole width
      assert.equal(layout.contentRight, panelFloats ? width : width - 280);
      assert.equal(layout.metaShown, metaShown);
    });
  }
});
