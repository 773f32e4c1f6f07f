// The window as the desktop sees it: title, size, icon, maximize; and the
// page's local storage across a restart.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { Desktop, repo, waitFor } from './lib/harness.mjs';

// The icon's bytes as committed: straight-alpha RGBA, 32 x 32.
function committedIcon() {
  const src = readFileSync(join(repo, 'config/window_icon.cpp'), 'utf8');
  const bytes = [...src.slice(src.indexOf('{')).matchAll(/0x([0-9a-f]{2})/g)].map((m) => parseInt(m[1], 16));
  assert.equal(bytes.length, 4096);
  const argb = [];
  for (let i = 0; i < bytes.length; i += 4) {
    const [r, g, b, a] = bytes.slice(i, i + 4);
    argb.push(((a << 24) | (r << 16) | (g << 8) | b) >>> 0);
  }
  return argb;
}

const netState = async (win) => (await win.prop('_NET_WM_STATE')).trim();

describe('the window', () => {
  let desk;
  let app;

  before(async () => {
    desk = await Desktop.start({ windowManager: true });
    app = await desk.launch();
  });

  after(async () => {
    await app?.close();
    await desk?.stop();
  });

  it('opens titled lumvale, 800 x 600, not maximized, with the 32 x 32 icon', async () => {
    const win = await app.window();
    assert.equal((await desk.windows()).length, 1);
    assert.equal(win.width, 800);
    assert.equal(win.height, 600);
    assert.match(await win.prop('_NET_WM_NAME'), /= "lumvale"$/m);
    assert.match(await win.prop('WM_CLASS'), /= "lumvale", "Lumvale"$/m);
    assert.doesNotMatch(await netState(win), /MAXIMIZED/);

    const icon = (await win.prop('_NET_WM_ICON', '-notype', '-f', '_NET_WM_ICON', '32c'))
      .replace(/^[^=]*=/, '')
      .split(',')
      .map((v) => Number(v.trim()) >>> 0);
    assert.deepEqual(icon.slice(0, 2), [32, 32]);
    assert.equal(icon.length, 2 + 32 * 32, 'exactly one icon, of 32 x 32');
    assert.deepEqual(icon.slice(2), committedIcon());
  });

  it('is maximized by the page through the shell', async () => {
    const win = await app.window();
    assert.deepEqual(await app.invoke('plugin:window|maximize', {}), { ok: true, value: null, type: 'object' });
    await waitFor('the maximized state', async () => /MAXIMIZED_VERT.*MAXIMIZED_HORZ|MAXIMIZED_HORZ.*MAXIMIZED_VERT/.test(await netState(win)));
    const grown = await waitFor('the bigger window', async () => {
      const w = await desk.windowInfo(win.id);
      return w.width > 1300 && w.height > 900 && w;
    });
    assert.ok(grown.width <= 1400 && grown.height <= 1000);
  });
});

describe('the window at a scale factor of 2', () => {
  let desk;

  before(async () => {
    desk = await Desktop.start();
  });

  after(async () => {
    await desk?.stop();
  });

  it('is 800 x 600 logical pixels, 1600 x 1200 device pixels', async () => {
    const app = await desk.launch({ env: { GDK_SCALE: '2' } });
    try {
      const win = await app.window();
      assert.deepEqual([win.width, win.height], [1600, 1200]);
      assert.deepEqual(await app.execute('return [innerWidth, innerHeight, devicePixelRatio]'), [800, 600, 2]);
    } finally {
      await app.close();
    }
  });
});

describe('local storage', () => {
  let desk;

  before(async () => {
    desk = await Desktop.start();
  });

  after(async () => {
    await desk?.stop();
  });

  it('survives a restart of the program', async () => {
    const first = await desk.launch();
    assert.equal(await first.execute(`return localStorage.getItem('lumvale-window-test')`), null);
    await first.execute(`localStorage.setItem('lumvale-window-test', 'kept é')`);
    await first.close();

    const second = await desk.launch();
    try {
      assert.equal(await second.execute(`return [location.origin, localStorage.getItem('lumvale-window-test')].join(' ')`),
        'lumvale://localhost kept é');
    } finally {
      await second.close();
    }
  });
});
