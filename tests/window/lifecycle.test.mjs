// The process around the window: closing the last window ends it with status
// 0, a second start is a process of its own, no display means status 101, and
// the signals of a logout or a terminal end it as cleanly as closing does.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { Desktop, makeFixture, program, waitFor } from './lib/harness.mjs';

describe('the process', () => {
  let desk;

  before(async () => {
    desk = await Desktop.start({ windowManager: true });
  });

  after(async () => {
    await desk?.stop();
  });

  it('runs each start as its own process and exits 0 when its window closes', async () => {
    const first = desk.spawnProgram({ args: ['a.parquet'] });
    const second = desk.spawnProgram({ args: ['--help'] });
    const wins = await waitFor('two windows', async () => {
      const w = await desk.windows();
      return w.length === 2 && w;
    }, { ms: 20000 });
    const pids = await Promise.all(wins.map((w) => w.pid()));
    assert.deepEqual(pids.sort(), [first.pid, second.pid].sort());

    for (const [child, args] of [[first, ', "a.parquet"'], [second, ', "--help"']]) {
      const win = wins.find((_, i) => pids[i] === child.pid);
      await desk.closeWindow(win.id, () => child.exited);
      const end = await child.exited;
      assert.equal(end.code, 0, end.stderr);
      assert.ok(end.stdout.startsWith(`Command line args: [${JSON.stringify(program)}${args}]\n`), end.stdout);
    }
    // --help is only listed: GLib never sees the command line
    assert.equal((await second.exited).stdout, `Command line args: [${JSON.stringify(program)}, "--help"]\n`);
  });

  it('ends on SIGTERM, SIGINT and SIGHUP with status 0, removing the database\'s spill folder', async () => {
    const file = await makeFixture(join(desk.tmp, 'signals.parquet'), 'SELECT range AS n FROM range(5)');
    for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
      // Each run spills into a folder of its own, so what is left there is its.
      const spill = join(desk.tmp, `spill-${signal}`);
      mkdirSync(spill);
      const child = desk.spawnProgram({ args: [file], env: { TMPDIR: spill } });
      // The page opens the file given on the command line, which makes the
      // database and its folder.
      await waitFor(`the spill folder before ${signal}`, () => readdirSync(spill).length === 1, { ms: 20000 });
      assert.match(readdirSync(spill)[0], /^lumvale-/);
      child.kill(signal);
      const end = await child.exited;
      assert.deepEqual([end.code, end.signal], [0, null], `${signal}: ${end.stderr}`);
      assert.deepEqual(readdirSync(spill), [], signal);
    }
  });

  it('exits with status 101 when it cannot open a window', async () => {
    const child = desk.spawnProgram({ env: { DISPLAY: '' } });
    const end = await child.exited;
    assert.equal(end.code, 101);
    assert.equal(end.stdout, `Command line args: [${JSON.stringify(program)}]\n`);
    assert.equal(end.stderr, 'error while running the application: failed to initialize GTK: no display\n');
  });
});
