// The window as the desktop sees it: title, size, icon, maximize; and the
// page's local storage across a restart.

import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { Desktop, repo, waitFor } from './lib/harness.mjs';

// The page's own picture rendered at 32 x 32, as the build renders the icon,
// then read back as straight-alpha RGBA: one ARGB word a pixel, as the window
// property carries it.
function iconFromThePagePicture() {
  const png = execFileSync('rsvg-convert', ['--width', '32', '--height', '32', join(repo, 'ui/public/favicon.svg')]);
  const bytes = execFileSync('convert', ['png:-', '-depth', '8', 'rgba:-'], { input: png });
  assert.equal(bytes.length, 4096);
  const argb = [];
  for (let i = 0; i < bytes.length; i += 4) {
    const [r, g, b, a] = bytes.subarray(i, i + 4);
    argb.push(((a << 24) | (r << 16) | (g << 8) | b) >>> 0);
  }
  return argb;
}

const pixel = (icon, x, y) => {
  const v = icon[2 + y * 32 + x];
  return { a: v >>> 24, r: (v >>> 16) & 255, g: (v >>> 8) & 255, b: v & 255 };
};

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
    assert.deepEqual(icon.slice(2), iconFromThePagePicture());
    // What the picture shows, should both renderings go wrong alike: a tilted
    // rounded square with empty corners, amber from light to deep, a white L.
    for (const [x, y] of [[0, 0], [31, 0], [0, 31], [31, 31]]) assert.equal(pixel(icon, x, y).a, 0, `corner ${x},${y}`);
    for (const [x, y] of [[13, 12], [16, 21]]) {
      assert.deepEqual(pixel(icon, x, y), { a: 255, r: 255, g: 255, b: 255 }, `the letter at ${x},${y}`);
    }
    const light = pixel(icon, 6, 6);
    const deep = pixel(icon, 25, 25);
    for (const p of [light, deep]) assert.ok(p.a === 255 && p.r > p.g && p.g > p.b, `amber: ${JSON.stringify(p)}`);
    assert.ok(light.g > deep.g, 'lighter at the top left');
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
