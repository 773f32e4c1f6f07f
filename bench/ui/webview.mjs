// The page in the real web view: lumvale under Xvfb and openbox (the window
// maximizes when a file opens, as on a desktop), driven through WebDriver with
// real clicks and keys, timed with performance.now() inside the page.
//
//   node bench/ui/webview.mjs [runs] [section,...]    # from the repository root, after a build
//
// Sections: wide (a 200-row file of BENCH_WIDE_COLUMNS integer columns, 10,000
// by default), panel (the column panel on a file of as many columns), page
// (1,000 x 50 rows a page), query (a 100,000 x 10 query result). All by default.
// LUMVALE_BUILD_DIR picks the build, as for the window tests; BENCH_JSON=path
// also writes every figure to that file.
//
// Each step is timed from the input event that starts it (or from the backend
// reply it waits for, or from a scripted scroll):
//   script  until the page's own handlers and the updates they scheduled have
//           run (a microtask queued after the last listener of the event)
//   layout  that plus a forced style and layout of the whole document
//   frames  until the second animation frame after it, i.e. until the frame
//           that shows the result has been drawn
//   reply   frames, counted from the backend reply the step waited for
// next to baselines measured the same way in the same run: two bare animation
// frames, a no-op click, and plain DOM code that draws a table of the cells a
// maximized window shows. The longest gap between two animation frames over a
// step is the longest the window stood still.
//
// A web process that grows past BENCH_MEMORY_CAP_MB (4000 by default) is
// stopped: the machine is shared, and such a file is reported as not drawn.

import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Desktop, makeFixture, sleep, waitFor } from '../../tests/window/lib/harness.mjs';
import { ENGLISH, Key, byText, clickMenuItem, mainWindow, retype, rightClick } from '../../tests/window/lib/page.mjs';

const argv = process.argv.slice(2);
const RUNS = Number(argv.find((a) => /^\d+$/.test(a)) ?? 9);
const SECTIONS = (argv.find((a) => !/^\d+$/.test(a)) ?? 'wide,panel,page,query').split(',');
const WIDE = Number(process.env.BENCH_WIDE_COLUMNS ?? 10000);
const CAP_MB = Number(process.env.BENCH_MEMORY_CAP_MB ?? 4000);
// Long enough for the slowest page measured so far to draw a wide file.
const STEP_MS = Number(process.env.BENCH_STEP_MS ?? 180000);

// Installed once per page. arm() sets a one-shot listener for the next event
// of a type, then the driver sends the real event; armReply() starts the clock
// at a backend reply instead; scroll() times a scripted scroll.
const PROBE = `
  if (window.__bench) return;
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const settle = async (until) => {
    if (until) while (!until()) await new Promise((r) => requestAnimationFrame(r));
  };
  const bench = (window.__bench = {
    result: null,
    replies: [],
    onReply: null,
    finish(t0, r) {
      r.frames = performance.now() - t0;
      const reply = r.replyCmd && this.replies.filter((x) => x.at >= t0 && x.cmd === r.replyCmd).at(-1);
      r.reply = reply ? performance.now() - reply.at : null;
      r.freeze = this.unwatch();
      this.result = r;
    },
    arm(type, key, until, replyCmd) {
      this.result = null;
      const cap = (e) => {
        if (key && e.key !== key) return;
        window.removeEventListener(type, cap, true);
        const t0 = performance.now();
        const r = { replyCmd };
        // Svelte's handlers sit on the document; this listener comes after
        // them, and its microtask after the one they queued for the updates.
        // An event whose travel a handler stopped (clicks inside a menu) never
        // reaches it: then a task queued now, which runs after the dispatch.
        let started = false;
        const after = () => {
          if (started) return;
          started = true;
          window.removeEventListener(type, after);
          queueMicrotask(async () => {
            r.script = performance.now() - t0;
            void document.body.offsetHeight;
            r.layout = performance.now() - t0;
            await settle(until);
            await frames();
            bench.finish(t0, r);
          });
        };
        window.addEventListener(type, after);
        setTimeout(after, 0);
      };
      window.addEventListener(type, cap, true);
      this.watch();
    },
    armReply(cmd, until) {
      this.result = null;
      this.onReply = async (reply) => {
        if (reply.cmd !== cmd) return;
        this.onReply = null;
        // While the backend works, the program's main thread is busy and the
        // page draws no frame: that stillness is the backend's, not the page's.
        this.watch();
        const t0 = reply.at;
        const r = { replyCmd: cmd, script: null, layout: null };
        await settle(until);
        await frames();
        bench.finish(t0, r);
      };
    },
    // dx and dy in views (the element's client size), or in pixels when px.
    async scroll(css, dx, dy, px) {
      const el = document.querySelector(css);
      this.watch();
      const t0 = performance.now();
      el.scrollLeft += px ? dx : dx * el.clientWidth;
      el.scrollTop += px ? dy : dy * el.clientHeight;
      await frames();
      const r = { script: null, layout: null, moved: [el.scrollLeft, el.scrollTop] };
      bench.finish(t0, r);
      return r;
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
  });
  // The plain-DOM baseline draws in here: a box of its own, so that adding to
  // it does not restyle the page around it.
  const host = document.createElement('div');
  host.id = 'bench-host';
  host.style.cssText = 'position:fixed;inset:0;overflow:hidden;z-index:5000;contain:strict;pointer-events:none';
  document.body.append(host);
  // Every backend call and the moment its reply reached the page's world: the
  // bridge relays replies as document events named after the call's number.
  document.addEventListener('lumvale-invoke', (e) => {
    const detail = String(e.detail);
    const colon = detail.indexOf(':');
    const id = detail.slice(0, colon);
    const cmd = /"cmd":"([^"]*)"/.exec(detail.slice(colon, colon + 200))?.[1] ?? '';
    const sent = performance.now();
    const done = () => {
      document.removeEventListener('lumvale-ok-' + id, done);
      document.removeEventListener('lumvale-err-' + id, done);
      const reply = { cmd, sent, at: performance.now() };
      bench.replies.push(reply);
      if (bench.replies.length > 200) bench.replies.shift();
      bench.onReply?.(reply);
    };
    document.addEventListener('lumvale-ok-' + id, done);
    document.addEventListener('lumvale-err-' + id, done);
  }, true);`;

const UNTIL = {
  rows: (n) => `() => document.querySelector('.data-header-left')?.textContent.includes('Showing 1-${n.toLocaleString('en-US')} of')
                      && document.querySelector('tbody tr.data-row') && !document.querySelector('.loader-overlay')`,
  query: (n) => `() => document.querySelector('.data-header-left')?.textContent.includes('Query returned ${n.toLocaleString('en-US')} rows')
                       && document.querySelector('tbody tr.data-row')`,
  grid: `() => document.querySelector('.data-card thead th') && document.querySelector('tbody tr.data-row') && !document.querySelector('.loader-overlay')`,
  panel: `() => document.querySelector('.sidebar .column-item')`,
};

function median(xs) {
  const s = xs.filter((x) => x != null).sort((a, b) => a - b);
  if (s.length === 0) return null;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

const table = [];
const cell = (x, d = 1) => (x == null ? '-' : x.toFixed(d)).padStart(9);
function report(section, step, runs, base = null) {
  const m = (k) => median(runs.map((r) => r[k]));
  const row = {
    section,
    step,
    runs: runs.length,
    script: m('script'),
    layout: m('layout'),
    frames: m('frames'),
    reply: m('reply'),
    worstFrames: Math.max(...runs.map((r) => r.frames)),
    freeze: Math.max(...runs.map((r) => r.freeze ?? 0)),
    ratio: base ? m('frames') / base.noop : null,
    domRatio: base ? m('frames') / base.dom : null,
  };
  table.push(row);
  console.log(
    `${step.padEnd(50)}${cell(row.script)}${cell(row.layout)}${cell(row.frames)}${cell(row.reply)}${cell(row.worstFrames)}${cell(row.freeze)}${cell(row.ratio)}${cell(row.domRatio)}`,
  );
  return row;
}

function note(section, step, text, extra = {}) {
  table.push({ section, step, note: text, ...extra });
  console.log(`${step.padEnd(50)}  ${text}`);
}

function header(title) {
  console.log(`\n${title}, ${RUNS} runs; median ms (worst and freeze: the slowest run)`);
  console.log(
    `${'step'.padEnd(50)}${['script', 'layout', 'frames', 'reply', 'worst', 'freeze', 'x noop', 'x dom'].map((s) => s.padStart(9)).join('')}`,
  );
}

async function repeat(n, fn) {
  const out = [];
  for (let i = 0; i < n; i++) out.push(await fn(i));
  return out;
}

async function result(app, what, ms = STEP_MS) {
  return waitFor(what, () => app.execute('return window.__bench.result'), { ms, every: 20 });
}

async function timed(app, type, act, { key = null, until = null, reply = null } = {}) {
  await app.execute(`window.__bench.arm(arguments[0], arguments[1], ${until ?? 'null'}, arguments[2])`, type, key, reply);
  await act();
  return result(app, `the ${type} to be timed`);
}

function scrolled(app, css, dx, dy, px = false) {
  return app.executeAsync(
    `window.__bench.scroll(arguments[0], arguments[1], arguments[2], arguments[3]).then(arguments[arguments.length - 1])`,
    css,
    dx,
    dy,
    px,
  );
}

// A small scroll step (a wheel notch scrolls a few lines), next to steps of a
// whole view, which bring only new rows or columns into view.
const NOTCH = 120;

// Baselines: two bare animation frames; a click on the header's title, which
// nothing handles; and plain DOM code that draws, over the page, a table of as
// many cells as a maximized window shows of the grid (26 rows of 14 cells) in
// a box of its own over the page.
async function baselines(app, section) {
  // The first frames after a start are slow (shaders, fonts): not a baseline.
  await app.executeAsync('requestAnimationFrame(() => requestAnimationFrame(arguments[arguments.length - 1]))');
  await timed(app, 'click', async () => app.click(await app.find('.app-title')));
  const raf = await repeat(RUNS, () =>
    app.executeAsync(`const done = arguments[arguments.length - 1]; const t0 = performance.now();
      requestAnimationFrame(() => requestAnimationFrame(() => done({ frames: performance.now() - t0, freeze: 0 })))`),
  );
  const noop = await repeat(RUNS, () => timed(app, 'click', async () => app.click(await app.find('.app-title'))));
  const dom = await repeat(RUNS + 1, (i) =>
    app.executeAsync(`const done = arguments[arguments.length - 1]; const t0 = performance.now();
      const box = document.createElement('div');
      box.style.cssText = 'position:absolute;inset:0;overflow:hidden;background:#fff';
      const table = document.createElement('table');
      for (let r = 0; r < 26; r++) {
        const tr = table.insertRow();
        for (let c = 0; c < 14; c++) {
          const td = tr.insertCell();
          td.textContent = td.title = String((r * 14 + c) * 7919 + arguments[0]);
          td.style.cssText = 'padding:10px 12px;max-width:250px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis';
        }
      }
      box.append(table);
      document.getElementById('bench-host').append(box);
      requestAnimationFrame(() => requestAnimationFrame(() => {
        const frames = performance.now() - t0;
        box.remove();
        done({ frames, freeze: 0 });
      }))`, i),
  );
  dom.shift(); // the first draw of a table builds its styles
  report(section, 'baseline: two animation frames, no event', raf);
  const base = { noop: report(section, 'baseline: no-op click', noop).frames };
  base.dom = report(section, 'baseline: plain DOM, the cells in view', dom).frames;
  return base;
}

// --- the web process and its memory

function stat(pid) {
  try {
    const s = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const close = s.lastIndexOf(')');
    return { comm: s.slice(s.indexOf('(') + 1, close), ppid: Number(s.slice(close + 2).split(' ')[1]) };
  } catch {
    return null;
  }
}

// kB of a /proc status line (VmRSS, VmHWM), or null once the process is gone.
function statusKb(pid, key) {
  try {
    const m = new RegExp(`^${key}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return m ? Number(m[1]) : null;
  } catch {
    return null;
  }
}

async function programPid(desk) {
  return (await mainWindow(desk)).pid();
}

// The program's WebKitWebProcess child (the largest, should there be several).
function webProcess(pid) {
  let best = null;
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const s = stat(name);
    if (!s || s.ppid !== pid || !s.comm.startsWith('WebKitWebProces')) continue;
    const rss = statusKb(name, 'VmRSS') ?? 0;
    if (!best || rss > best.rss) best = { pid: Number(name), rss };
  }
  return best?.pid ?? null;
}

// Resolves with 'cap' when the web process passes the cap, 'gone' when it
// dies; stop() ends the watch.
function watchMemory(pid) {
  let stopped = false;
  let peak = 0;
  const done = (async () => {
    while (!stopped) {
      const rss = statusKb(pid, 'VmRSS');
      if (rss === null) return 'gone';
      peak = Math.max(peak, rss);
      if (rss > CAP_MB * 1024) return 'cap';
      await sleep(250);
    }
    return 'stopped';
  })();
  return { done, stop: () => (stopped = true), peak: () => peak };
}

// --- fixtures

// A CSV of rows x columns integers (c0, c1, ...), read by DuckDB into a file
// of INTEGER columns; its SELECT would not fit on a command line.
async function intFile(desk, name, rows, columns) {
  const csv = join(desk.tmp, `${name}.csv`);
  const lines = [Array.from({ length: columns }, (_, c) => `c${c}`).join(',')];
  for (let r = 0; r < rows; r++) {
    lines.push(Array.from({ length: columns }, (_, c) => ((r * 7919 + c * 104729) % 100000) - 5000).join(','));
  }
  writeFileSync(csv, lines.join('\n') + '\n');
  return makeFixture(
    join(desk.tmp, `${name}.parquet`),
    `SELECT COLUMNS(*)::INTEGER FROM read_csv('${csv}', header = true, all_varchar = true)`,
  );
}

// Columns of integers, decimals, words, dates and mixed texts with some NULLs.
function mixedSelect(n, cols) {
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

// --- the steps

async function start(desk, args = []) {
  const app = await desk.launch({ args, env: ENGLISH });
  await app.setTimeouts({ script: STEP_MS });
  return app;
}

// A header cell by its column name, whatever sort or filter mark it carries.
async function headerCell(app, col) {
  const found = await waitFor(`the header of ${col}`, () =>
    app.execute(
      `return [...document.querySelectorAll('.data-card thead th')].find((th) =>
         [...th.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE).map((n) => n.textContent).join('').trim() === arguments[0]) ?? null`,
      col,
    ),
  );
  return Object.values(found)[0];
}

async function searchKeys(app, css, section, step, base) {
  const field = await app.find(css);
  const keys = await repeat(RUNS, (i) => timed(app, 'input', () => app.type(field, i % 2 ? Key.Backspace : '7')));
  if ((await app.execute('return document.querySelector(arguments[0]).value', css)) !== '') {
    await timed(app, 'input', () => app.type(field, Key.Backspace));
  }
  return report(section, step, keys, base);
}

async function sortClicks(app, section, col, base) {
  const th = await headerCell(app, col);
  const sorts = await repeat(RUNS, () => timed(app, 'click', () => app.click(th)));
  return report(section, `sort toggle, ${col} (header click)`, sorts, base);
}

async function filterSteps(app, desk, section, base, col) {
  const adds = [];
  const clears = [];
  for (let i = 0; i < RUNS; i++) {
    await rightClick(desk, app, await headerCell(app, col));
    await clickMenuItem(app, '.header-context-menu', 'Filter: Greater than...');
    const field = await app.waitForElement('.header-context-menu .filter-input-field');
    await app.type(field, '500');
    adds.push(await timed(app, 'keydown', () => app.type(field, Key.Enter), { key: 'Enter' }));
    const clear = await byText(app, '.filters-bar .btn', 'Clear All');
    clears.push(await timed(app, 'click', () => app.click(clear)));
  }
  report(section, `add a filter (${col} > 500, header menu)`, adds, base);
  report(section, 'clear the filters (Clear All)', clears, base);
}

// The header menu of a column (a real right click), then its value list
// ("Select Values...").
async function valueList(app, desk, section, base, col) {
  const menus = [];
  const opens = [];
  for (let i = 0; i < RUNS; i++) {
    const th = await headerCell(app, col);
    menus.push(
      await timed(app, 'contextmenu', () => rightClick(desk, app, th), {
        until: `() => document.querySelector('.header-context-menu')`,
      }),
    );
    const entry = await byText(app, '.header-context-menu .context-menu-item', '☰Select Values...');
    opens.push(await timed(app, 'click', () => app.click(entry), { until: `() => document.querySelector('.distinct-value-item')` }));
    await app.click(await app.find('.data-header-left'));
    await waitFor('the menu to close', async () => !(await app.execute('return document.querySelector(".header-context-menu")')));
  }
  report(section, `header menu: open on ${col} (right click)`, menus, base);
  report(section, `header menu: value list of ${col}`, opens, base);
}

// Opens `file` through the file dialog in a fresh program and times the page
// from the backend's preview reply to the drawn grid; also the web process's
// peak memory. Returns the app (still open) of the first run that drew.
async function wideOpens(desk, section, file, base) {
  const opens = [];
  const calls = [];
  const peaks = [];
  const idle = [];
  let kept = null;
  let failure = null;
  for (let i = 0; i < RUNS && !failure; i++) {
    // WebKitWebDriver drives one session at a time: the last run's program stays for the steps.
    await kept?.close();
    kept = null;
    const app = await start(desk);
    await app.execute(PROBE);
    const pid = await programPid(desk);
    const web = await waitFor('the web process', () => webProcess(pid));
    idle.push(statusKb(web, 'VmHWM') / 1024);
    await app.execute(`window.__bench.armReply('get_parquet_preview', ${UNTIL.grid})`);
    const t0 = Date.now();
    await app.click(await app.find('.file-card .btn'));
    await desk.pickFile(file);
    const memory = watchMemory(web);
    const outcome = await Promise.race([
      result(app, 'the wide file to draw').then((r) => ({ r })),
      memory.done.then((why) => ({ why })),
    ]).catch((e) => ({ why: e.message }));
    memory.stop();
    if (!outcome.r) {
      failure = `not drawn: ${outcome.why === 'cap' ? `web process passed ${CAP_MB} MB` : outcome.why} after ${((Date.now() - t0) / 1000).toFixed(0)} s (peak RSS ${(memory.peak() / 1024).toFixed(0)} MB)`;
      process.kill(pid, 'SIGKILL');
      await app.close();
      break;
    }
    opens.push(outcome.r);
    peaks.push(statusKb(web, 'VmHWM') / 1024);
    const replies = await app.execute('return window.__bench.replies');
    const info = replies.filter((x) => x.cmd === 'get_parquet_info').at(-1);
    const preview = replies.filter((x) => x.cmd === 'get_parquet_preview').at(-1);
    calls.push({ frames: preview.at - info.sent, freeze: 0 });
    kept = app;
  }
  if (calls.length) report(section, 'baseline: the backend calls (info + preview)', calls);
  if (failure) {
    note(section, 'open the file: preview reply -> first grid', failure);
    return null;
  }
  report(section, 'open the file: preview reply -> first grid', opens.map((r) => ({ ...r, frames: r.reply ?? r.frames })), base);
  const mb = (xs) => median(xs).toFixed(0);
  note(section, 'web process peak memory (VmHWM)', `${mb(peaks)} MB; idle page before the file ${mb(idle)} MB (medians)`, {
    peakMb: median(peaks),
    idleMb: median(idle),
  });
  return kept;
}

async function wideSection(desk, file) {
  const section = `wide file: 200 rows x ${WIDE.toLocaleString('en-US')} columns`;
  header(section);
  let app = await start(desk);
  await app.execute(PROBE);
  const base = await baselines(app, section);
  await app.close();
  app = await wideOpens(desk, section, file, base);
  if (!app) return;
  await app.execute(PROBE);
  await searchKeys(app, '.search-input', section, 'search keystroke (type "7" / delete it)', base);
  await sortClicks(app, section, 'c0', base);
  await valueList(app, desk, section, base, 'c1');
  const notches = await repeat(RUNS, () => scrolled(app, '.data-card .table-wrapper', NOTCH, 0, true));
  report(section, `horizontal scroll, a small step (${NOTCH} px)`, notches, base);
  const steps = await repeat(RUNS, () => scrolled(app, '.data-card .table-wrapper', 1, 0));
  report(section, 'horizontal scroll step (one view to the right)', steps, base);
  await app.close();
}

async function panelSection(desk, file) {
  const section = `column panel: ${WIDE.toLocaleString('en-US')} columns (10 rows)`;
  header(section);
  const app = await start(desk, [file]);
  await waitFor('the first page', () => app.execute(`return (${UNTIL.grid})()`), { ms: STEP_MS });
  await app.execute(PROBE);
  const base = await baselines(app, section);
  const button = await byText(app, '.header .btn', '⊞ Columns');
  const opens = [];
  for (let i = 0; i < RUNS; i++) {
    opens.push(await timed(app, 'click', () => app.click(button), { until: UNTIL.panel }));
    if (i < RUNS - 1) await timed(app, 'click', () => app.click(button), { until: `() => !document.querySelector('.sidebar')` });
  }
  report(section, 'open the panel (Columns button)', opens, base);
  await searchKeys(app, '.column-search', section, 'search keystroke (type "7" / delete it)', base);
  const toggles = await repeat(RUNS, async () =>
    timed(app, 'change', async () => app.click(await app.find('.sidebar .column-item input[type="checkbox"]'))),
  );
  report(section, 'toggle the first column (checkbox)', toggles, base);
  const clears = [];
  const selects = [];
  for (let i = 0; i < RUNS; i++) {
    const clear = await byText(app, '.sidebar-actions .btn', 'Clear All');
    clears.push(await timed(app, 'click', () => app.click(clear), { until: `() => !document.querySelector('.data-card')` }));
    const all = await byText(app, '.sidebar-actions .btn', 'Select All');
    selects.push(await timed(app, 'click', () => app.click(all), { until: UNTIL.grid }));
  }
  report(section, 'Clear All (the grid goes)', clears, base);
  report(section, 'Select All (the grid comes back)', selects, base);
  const steps = await repeat(RUNS, () => scrolled(app, '.sidebar-content', 0, 1));
  report(section, 'scroll step (one view down)', steps, base);
  await app.close();
}

async function pageSection(desk, file) {
  const section = 'page: 1,000 rows x 50 columns';
  header(section);
  const app = await start(desk, [file]);
  await waitFor('the first page', () => app.execute(`return (${UNTIL.rows(100)})()`), { ms: 30000 });
  await app.execute(PROBE);
  const base = await baselines(app, section);
  const option = (n) => app.find(`.rows-select-styled option[value="${n}"]`);
  const renders = await repeat(RUNS, async () => {
    await app.click(await option(100));
    await waitFor('100 rows', () => app.execute(`return (${UNTIL.rows(100)})()`));
    return timed(app, 'change', async () => app.click(await option(1000)), {
      until: UNTIL.rows(1000),
      reply: 'get_parquet_preview',
    });
  });
  const backend = await repeat(RUNS, () =>
    app.executeAsync(`const done = arguments[arguments.length - 1]; const t0 = performance.now();
      const filePath = arguments[0];
      window.lumvale.invoke('get_parquet_info', { filePath })
        .then(() => window.lumvale.invoke('get_parquet_preview', { filePath, limit: 1000, offset: 0 }))
        .then(() => done({ frames: performance.now() - t0, freeze: 0 }))`, file),
  );
  report(section, 'baseline: the two backend calls alone', backend);
  report(section, 'first draw (100 -> 1000 rows per page)', renders, base);
  await searchKeys(app, '.search-input', section, 'search keystroke (type "7" / delete it)', base);
  await filterSteps(app, desk, section, base, 'c0');
  await sortClicks(app, section, 'c0', base);
  await sortClicks(app, section, 'c2', base);
  await valueList(app, desk, section, base, 'c2');
  await app.close();
}

async function querySection(desk, file) {
  const section = 'query result: 100,000 rows x 10 columns';
  header(section);
  const app = await start(desk, [file]);
  await waitFor('the first page', () => app.execute(`return (${UNTIL.rows(100)})()`), { ms: 30000 });
  await app.execute(PROBE);
  const base = await baselines(app, section);
  const sql = 'SELECT * FROM parquet_table';
  await retype(app, await app.find('.sql-input'), sql);
  const runs = await repeat(RUNS, async (i) => {
    if (i > 0) {
      await app.click(await byText(app, '.sql-actions .btn', 'Show Original'));
      await waitFor('the file again', () => app.execute(`return (${UNTIL.rows(100)})()`));
    }
    const button = await byText(app, '.sql-actions .btn', '▶ Run Query');
    return timed(app, 'click', () => app.click(button), { until: UNTIL.query(100000), reply: 'run_query' });
  });
  const backend = await repeat(RUNS, () =>
    app.executeAsync(`const done = arguments[arguments.length - 1]; const t0 = performance.now();
      window.lumvale.invoke('run_query', { filePath: arguments[0], sql: arguments[1] })
        .then(() => done({ frames: performance.now() - t0, freeze: 0 }))`, file, sql),
  );
  report(section, 'baseline: run_query alone', backend);
  report(section, 'first draw (Run Query)', runs, base);
  await searchKeys(app, '.search-input', section, 'search keystroke (type "7" / delete it)', base);
  await filterSteps(app, desk, section, base, 'c0');
  await sortClicks(app, section, 'c0', base);
  await sortClicks(app, section, 'c2', base);
  await valueList(app, desk, section, base, 'c2');
  const notches = await repeat(RUNS, () => scrolled(app, '.data-card .table-wrapper', 0, NOTCH, true));
  report(section, `scroll, a small step (${NOTCH} px)`, notches, base);
  const steps = await repeat(RUNS, () => scrolled(app, '.data-card .table-wrapper', 0, 1));
  report(section, 'scroll step (one view down)', steps, base);
  await app.close();
}

const desk = await Desktop.start({ windowManager: true });
try {
  const want = (s) => SECTIONS.includes(s);
  if (want('wide')) await wideSection(desk, await intFile(desk, 'wide', 200, WIDE));
  if (want('panel')) await panelSection(desk, await intFile(desk, 'columns', 10, WIDE));
  if (want('page')) await pageSection(desk, await makeFixture(join(desk.tmp, 'page.parquet'), mixedSelect(2000, 50)));
  if (want('query')) await querySection(desk, await makeFixture(join(desk.tmp, 'tall.parquet'), mixedSelect(100000, 10)));
  if (process.env.BENCH_JSON) writeFileSync(process.env.BENCH_JSON, JSON.stringify(table, null, 1));
} finally {
  await desk.stop();
}
