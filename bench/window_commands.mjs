// The data commands as the user waits for them: from `window.lumvale.invoke`
// in the page to the page's parsed value, in the real window under Xvfb,
// timed with performance.now() inside the page. Next to each, the floor that
// bench_commands measures for the same answer in the same run, and for a big
// query the program's resident size before and after it.
//
//   node bench/window_commands.mjs [runs]     # from the repository root, after a build
//
// The files are bench_commands' own (run it once first): BENCH_OUT names their
// folder (bench/out by default). LUMVALE_BUILD_DIR picks the build, as for the
// window tests.

import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Desktop, buildDir, repo, sleep } from '../tests/window/lib/harness.mjs';

const RUNS = Number(process.argv[2] ?? 5);
const OUT = process.env.BENCH_OUT ?? join(repo, 'bench/out');
const wide = join(OUT, 'wide.parquet');
const big = join(OUT, 'big.parquet');
for (const f of [wide, big]) {
  if (!existsSync(f)) throw new Error(`${f} is missing: run bench_commands --out ${OUT} once first`);
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Each call in turn inside the page; the time from the first invoke to the
// last parsed value. Only a count of the reply goes back to the driver: the
// value itself can be hundreds of megabytes.
function timedCalls(app, calls) {
  return app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const calls = arguments[0];
     const t0 = performance.now();
     (async () => {
       let last;
       for (const [cmd, args] of calls) last = await window.lumvale.invoke(cmd, args);
       const rows = last && Array.isArray(last.rows) ? last.rows.length : null;
       last = null;
       return { ok: true, ms: performance.now() - t0, rows };
     })().then(done, (e) => done({ ok: false, error: String(e) }));`,
    calls,
  );
}

async function timeCase(app, calls, { before = [] } = {}) {
  const ms = [];
  let rows = null;
  for (let i = 0; i < RUNS; ++i) {
    for (const [cmd, args] of before) await app.invoke(cmd, args);
    const r = await timedCalls(app, calls);
    if (!r.ok) throw new Error(`${calls.map((c) => c[0]).join(' + ')}: ${r.error}`);
    ms.push(r.ms);
    rows = r.rows;
  }
  return { ms: median(ms), rows };
}

function residentMB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

// The floors, from bench_commands in this same run.
function floors() {
  const out = execFileSync(join(buildDir, 'bench_commands'), ['--out', OUT, '--floors', '--only', 'wide'], {
    encoding: 'utf8',
  });
  const map = new Map();
  for (const line of out.trim().split('\n')) {
    const [ms, name] = line.split('\t');
    map.set(name, Number(ms));
  }
  return map;
}

const info = (path) => ['get_parquet_info', { filePath: path }];
const preview = (path, offset) => ['get_parquet_preview', { filePath: path, limit: 100, offset }];
const stats = (path, column) => ['get_column_statistics', { filePath: path, columnName: column }];
const clear = ['clear_cache', {}];

const desk = await Desktop.start();
try {
  const app = await desk.launch();
  await app.setTimeouts({ script: 600000 });
  const pid = await (await app.window()).pid();

  const rows = [];
  const bridge = await timeCase(app, [['get_current_file', {}]]);
  rows.push(['a call that does no work (get_current_file)', bridge.ms, '', '']);

  const floor = floors();
  const cases = [
    ['wide info, first call after the load', [info(wide)], { before: [clear] }, 'wide info, first call after the load'],
    ['wide info', [info(wide)], {}, 'wide info'],
    ['wide page change (info, then preview offset 100)', [info(wide), preview(wide, 100)], {},
      'wide page change (info, then preview offset 100)'],
    ['wide statistics c0 (INTEGER)', [stats(wide, 'c0')], {}, 'wide statistics c0 (INTEGER)'],
    ['wide statistics c3 (VARCHAR)', [stats(wide, 'c3')], {}, 'wide statistics c3 (VARCHAR)'],
  ];
  await app.invoke(...info(wide));  // loaded and described once, as after opening it
  for (const [name, calls, opts, floorCase] of cases) {
    const r = await timeCase(app, calls, opts);
    const f = floor.get(floorCase);
    rows.push([name, r.ms, f ?? '', f ? (r.ms / f).toFixed(2) : '']);
  }

  await app.close();

  // The big query, once, in a program of its own: its resident size with the
  // file loaded, right after the page has the value, and later.
  const app2 = await desk.launch();
  await app2.setTimeouts({ script: 600000 });
  const pid2 = await (await app2.window()).pid();
  await app2.invoke(...info(big));
  await sleep(2000);
  const before = residentMB(pid2);
  const q = await timedCalls(app2, [['run_query', { filePath: big, sql: 'SELECT * FROM parquet_table LIMIT 1000000' }]]);
  if (!q.ok || q.rows !== 1000000) throw new Error(`run_query: ${q.error ?? q.rows}`);
  const after = residentMB(pid2);
  // WebKit keeps the reply's text, as a string of two bytes a character, in
  // the JavaScriptCore context it hands script messages in, and drops that
  // context some seconds after the last call: sample until then.
  const t0 = Date.now();
  let backAfter = null;
  let later = after;
  while (Date.now() - t0 < 15000) {
    await sleep(250);
    later = residentMB(pid2);
    if (backAfter === null && later <= 1.2 * before) backAfter = (Date.now() - t0) / 1000;
  }
  for (let i = 0; i < 5; ++i) await app2.invoke(...info(big));
  await sleep(2000);
  const afterMore = residentMB(pid2);
  rows.push(['big run_query 1,000,000 rows', q.ms, '', '']);

  console.log(`| case (${RUNS} runs, median) | window ms | floor ms | ratio to floor |`);
  console.log('|---|---:|---:|---:|');
  for (const [name, ms, f, ratio] of rows) {
    console.log(`| ${name} | ${ms.toFixed(1)} | ${f === '' ? '' : f.toFixed(1)} | ${ratio} |`);
  }
  console.log('');
  console.log('| big run_query 1,000,000 rows | program MB | / before |');
  console.log('|---|---:|---:|');
  console.log(`| before (the file loaded) | ${before.toFixed(0)} | 1.00 |`);
  console.log(`| the value parsed in the page | ${after.toFixed(0)} | ${(after / before).toFixed(2)} |`);
  console.log(`| 15 s later | ${later.toFixed(0)} | ${(later / before).toFixed(2)} |`);
  console.log(`| back within 1.2x after | ${backAfter === null ? 'not in 15 s' : `${backAfter.toFixed(1)} s`} | |`);
  console.log(`| after 5 more small replies | ${afterMore.toFixed(0)} | ${(afterMore / before).toFixed(2)} |`);
  await app2.close();
} finally {
  await desk.stop();
}
