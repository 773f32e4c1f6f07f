// The grid in the real web view: build/lumvale under Xvfb, driven through
// WebDriver with real clicks and keys, timed with performance.now() inside the
// page.
//
//   node bench/ui/webview.mjs [runs]     # from the repository root, after scripts/build.sh
//
// Each step is timed from the input event that starts it:
//   script  until the page's own handlers and the updates they scheduled have
//           run (a microtask queued after the last listener of the event)
//   layout  that plus a forced style and layout of the whole document
//   frames  until the second animation frame after it, i.e. until the frame
//           that shows the result has been drawn
// next to a no-op click measured the same way in the same run. In query mode
// the longest gap between two animation frames over the whole step is the
// longest the window stood still.

import { join } from 'node:path';
import { Desktop, makeFixture, waitFor } from '../../tests/window/lib/harness.mjs';
import { ENGLISH, Key, byText, clickMenuItem, retype, rightClick } from '../../tests/window/lib/page.mjs';

const RUNS = Number(process.argv[2] ?? 9);

// Installed once per page: arm() sets a one-shot listener for the next event
// of a type, then the driver sends the real event.
const PROBE = `
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const settle = async (until) => {
    if (until) while (!until()) await new Promise((r) => requestAnimationFrame(r));
  };
  window.__bench = {
    result: null,
    arm(type, key, until) {
      this.result = null;
      const cap = (e) => {
        if (key && e.key !== key) return;
        window.removeEventListener(type, cap, true);
        const t0 = performance.now();
        const r = {};
        // Svelte's handlers sit on the document; this listener comes after
        // them, and its microtask after the one they queued for the updates.
        window.addEventListener(type, () => queueMicrotask(async () => {
          r.script = performance.now() - t0;
          void document.body.offsetHeight;
          r.layout = performance.now() - t0;
          await settle(until);
          await frames();
          r.frames = performance.now() - t0;
          r.freeze = window.__bench.unwatch();
          window.__bench.result = r;
        }), { once: true });
      };
      window.addEventListener(type, cap, true);
      this.watch();
    },
    // Longest gap between two animation frames since watch().
    watch() {
      this.gap = 0;
      let last = performance.now();
      const id = (this.watchId = {});
      const tick = (t) => {
        if (this.watchId !== id) return;
        this.gap = Math.max(this.gap, t - last);
        last = t;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    },
    unwatch() {
      this.watchId = null;
      return this.gap;
    },
  };`;

const UNTIL = {
  rows: (n) => `() => document.querySelectorAll('tbody tr.data-row').length === ${n} && !document.querySelector('.loader-overlay')`,
  query: (n) => `() => document.querySelector('.data-header-left')?.textContent.includes('Query returned ${n.toLocaleString('en-US')} rows')
                       && document.querySelector('tbody tr.data-row')`,
};

async function timed(app, type, act, { key = null, until = null } = {}) {
  await app.execute(`window.__bench.arm(arguments[0], arguments[1], ${until ?? 'null'})`, type, key);
  await act();
  return waitFor(`the ${type} to be timed`, () => app.execute('return window.__bench.result'), { ms: 120000, every: 20 });
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

const table = [];
function report(section, step, runs, baseline) {
  const m = (k) => median(runs.map((r) => r[k]));
  const row = {
    section,
    step,
    script: m('script'),
    layout: m('layout'),
    frames: m('frames'),
    worstFrames: Math.max(...runs.map((r) => r.frames)),
    freeze: Math.max(...runs.map((r) => r.freeze)),
    ratio: baseline ? m('frames') / baseline : 1,
  };
  table.push(row);
  const f = (x) => x.toFixed(1).padStart(9);
  console.log(`${step.padEnd(44)}${f(row.script)}${f(row.layout)}${f(row.frames)}${f(row.worstFrames)}${f(row.freeze)}${row.ratio.toFixed(1).padStart(9)}`);
  return row;
}

function header(title) {
  console.log(`\n${title}, ${RUNS} runs; median ms from the input event (worst and freeze: the slowest run)`);
  console.log(`${'step'.padEnd(44)}${['script', 'layout', 'frames', 'worst', 'freeze', 'x base'].map((s) => s.padStart(9)).join('')}`);
}

async function repeat(n, fn) {
  const out = [];
  for (let i = 0; i < n; i++) out.push(await fn(i));
  return out;
}

// Baselines: a click on the header's text, which nothing handles, and a bare
// animation-frame round trip.
async function baselines(app, section) {
  const noop = await repeat(RUNS, () => timed(app, 'click', async () => app.click(await app.find('.data-header-left'))));
  const raf = await repeat(RUNS, () =>
    app.executeAsync(`const done = arguments[arguments.length - 1]; const t0 = performance.now();
      requestAnimationFrame(() => requestAnimationFrame(() => done({ script: 0, layout: 0, frames: performance.now() - t0, freeze: 0 })))`),
  );
  report(section, 'baseline: two animation frames, no event', raf, null);
  return report(section, 'baseline: no-op click', noop, null).frames;
}

async function gridSteps(app, desk, section, base, { rows, searchCol, numberCol, textCol }) {
  const search = await app.find('.search-input');
  const keys = await repeat(RUNS, async (i) =>
    timed(app, 'input', () => app.type(search, i % 2 ? Key.Backspace : '7')),
  );
  if ((await app.execute('return document.querySelector(".search-input").value')) !== '') {
    await timed(app, 'input', () => app.type(search, Key.Backspace));
  }
  report(section, 'search keystroke (type "7" / delete it)', keys, base);

  const adds = [];
  const clears = [];
  for (let i = 0; i < RUNS; i++) {
    await rightClick(desk, app, await byText(app, 'thead th', numberCol));
    await clickMenuItem(app, '.header-context-menu', 'Filter: Greater than...');
    const field = await app.waitForElement('.header-context-menu .filter-input-field');
    await app.type(field, '500');
    adds.push(await timed(app, 'keydown', () => app.type(field, Key.Enter), { key: 'Enter' }));
    const clear = await byText(app, '.filters-bar .btn', 'Clear All');
    clears.push(await timed(app, 'click', () => app.click(clear)));
  }
  report(section, `add a filter (${numberCol} > 500, header menu)`, adds, base);
  report(section, 'clear the filters (Clear All)', clears, base);

  for (const col of [numberCol, textCol]) {
    const th = await byText(app, 'thead th', col);
    const sorts = await repeat(RUNS, () => timed(app, 'click', () => app.click(th)));
    report(section, `sort toggle, ${col} (header click)`, sorts, base);
  }
  void rows;
  void searchCol;
}

// 50 columns of integers, decimals, words, dates and mixed texts with some NULLs.
function wideSelect(n, cols) {
  const exprs = [];
  for (let c = 0; c < cols; c++) {
    const k = c % 5;
    const e =
      k === 0 ? `CAST((i * ${c + 7}) % 1009 AS BIGINT)`
      : k === 1 ? `CAST(((i * ${c + 3}) % 997) / 7.0 AS DOUBLE)`
      : k === 2 ? `['alpha', 'beta', 'gamma', 'delta', 'Zürich', 'omega'][(i * ${c + 1}) % 6 + 1] || ' ' || (i % 97)`
      : k === 3 ? `DATE '2020-01-01' + CAST((i * ${c + 1}) % 2000 AS INTEGER)`
      : `CASE WHEN i % 13 = 0 THEN NULL WHEN i % 3 = 0 THEN CAST(i % 1000 AS VARCHAR) ELSE 'x' || (i % 251) END`;
    exprs.push(`${e} AS c${c}`);
  }
  return `SELECT ${exprs.join(', ')} FROM range(${n}) t(i)`;
}

const desk = await Desktop.start();
try {
  const wide = await makeFixture(join(desk.tmp, 'wide.parquet'), wideSelect(2000, 50));
  const tall = await makeFixture(join(desk.tmp, 'tall.parquet'), wideSelect(100000, 10));

  // --- 1,000 rows x 50 columns: a page of the file
  let app = await desk.launch({ args: [wide], env: ENGLISH });
  await app.setTimeouts({ script: 120000 });
  await waitFor('the first page', () => app.execute(`return ${UNTIL.rows(100)}()`));
  await app.execute(PROBE);
  const page = 'page: 1,000 rows x 50 columns';
  header(page);
  const base = await baselines(app, page);

  const option = (n) => app.find(`.rows-select-styled option[value="${n}"]`);
  const renders = await repeat(RUNS, async () => {
    await app.click(await option(100));
    await waitFor('100 rows', () => app.execute(`return ${UNTIL.rows(100)}()`));
    return timed(app, 'change', async () => app.click(await option(1000)), { until: UNTIL.rows(1000) });
  });
  const backend = await repeat(RUNS, () =>
    app.executeAsync(`const done = arguments[arguments.length - 1]; const t0 = performance.now();
      const filePath = arguments[0];
      window.lumvale.invoke('get_parquet_info', { filePath })
        .then(() => window.lumvale.invoke('get_parquet_preview', { filePath, limit: 1000, offset: 0 }))
        .then(() => done({ script: 0, layout: 0, frames: performance.now() - t0, freeze: 0 }))`, wide),
  );
  const backendMs = report(page, 'baseline: the two backend calls alone', backend, null).frames;
  report(page, 'first render (100 -> 1000 rows per page)', renders, base);
  table.at(-1).backendRatio = table.at(-1).frames / backendMs;
  await gridSteps(app, desk, page, base, { numberCol: 'c0', textCol: 'c2' });
  await app.close();

  // --- a query result of 100,000 rows x 10 columns
  app = await desk.launch({ args: [tall], env: ENGLISH });
  await app.setTimeouts({ script: 120000 });
  await waitFor('the first page', () => app.execute(`return ${UNTIL.rows(100)}()`));
  await app.execute(PROBE);
  const query = 'query result: 100,000 rows x 10 columns';
  header(query);
  const qbase = await baselines(app, query);
  const sql = 'SELECT * FROM parquet_table';
  await retype(app, await app.find('.sql-input'), sql);
  const runs = await repeat(RUNS, async (i) => {
    if (i > 0) {
      await app.click(await byText(app, '.sql-actions .btn', 'Show Original'));
      await waitFor('the file again', () => app.execute(`return ${UNTIL.rows(100)}()`));
    }
    const button = await byText(app, '.sql-actions .btn', '▶ Run Query');
    return timed(app, 'click', () => app.click(button), { until: UNTIL.query(100000) });
  });
  const qbackend = await repeat(RUNS, () =>
    app.executeAsync(`const done = arguments[arguments.length - 1]; const t0 = performance.now();
      window.lumvale.invoke('run_query', { filePath: arguments[0], sql: arguments[1] })
        .then(() => done({ script: 0, layout: 0, frames: performance.now() - t0, freeze: 0 }))`, tall, sql),
  );
  const qbackendMs = report(query, 'baseline: run_query alone', qbackend, null).frames;
  report(query, 'first render (Run Query)', runs, qbase);
  table.at(-1).backendRatio = table.at(-1).frames / qbackendMs;
  await gridSteps(app, desk, query, qbase, { numberCol: 'c0', textCol: 'c2' });
  await app.close();

  const worst = Math.max(...table.filter((r) => r.section === query).map((r) => r.freeze));
  console.log(`\nlongest freeze in query mode: ${worst.toFixed(0)} ms`);
  if (process.env.BENCH_JSON) console.log(JSON.stringify(table));
} finally {
  await desk.stop();
}
