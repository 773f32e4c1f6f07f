import { describe, expect, it, vi } from 'vitest';
import { applyTheme, nextThemeChoice, readThemeChoice, THEME_STORAGE_KEY, type ThemeChoice } from './theme';

function storage(value: string | null) {
  const items = new Map<string, string>();
  if (value !== null) items.set(THEME_STORAGE_KEY, value);
  return {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    items,
  };
}

/** A colour-scheme query whose desktop can be switched from the test. */
function desktop(dark: boolean) {
  const listeners = new Set<(e: MediaQueryListEvent) => void>();
  const query = {
    get matches() {
      return dark;
    },
    addEventListener: (_: string, l: (e: MediaQueryListEvent) => void) => listeners.add(l),
    removeEventListener: (_: string, l: (e: MediaQueryListEvent) => void) => listeners.delete(l),
  } as unknown as MediaQueryList;
  return {
    matchMedia: vi.fn(() => query),
    listeners,
    switchTo(next: boolean) {
      dark = next;
      for (const l of listeners) l({ matches: next } as MediaQueryListEvent);
    },
  };
}

describe('stored theme choice', () => {
  it.each([
    [null, 'system'],
    ['', 'system'],
    ['light', 'light'],
    ['dark', 'dark'],
    ['system', 'system'],
    ['Dark', 'system'],
    [' light', 'system'],
  ])('%j reads as %s', (stored, choice) => {
    expect(readThemeChoice(storage(stored))).toBe(choice);
  });

  it('reads as system when storage throws', () => {
    expect(
      readThemeChoice({
        getItem: () => {
          throw new Error('denied');
        },
      }),
    ).toBe('system');
  });

  it('cycles light, dark, system and back', () => {
    const seen: ThemeChoice[] = ['light'];
    for (let i = 0; i < 3; i++) seen.push(nextThemeChoice(seen[seen.length - 1]));
    expect(seen).toEqual(['light', 'dark', 'system', 'light']);
  });
});

describe('applying the theme', () => {
  const env = (dark: boolean) => {
    const root = document.createElement('html');
    const store = storage('Dark');
    const d = desktop(dark);
    return { root, store, d, env: { root, storage: store, matchMedia: d.matchMedia } };
  };

  it.each([
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    ['system', true, 'dark'],
    ['system', false, 'light'],
  ] as const)('%s on a desktop that is dark=%s applies %s and stores the choice', (choice, dark, applied) => {
    const t = env(dark);
    applyTheme(choice, t.env);
    expect(t.root.getAttribute('data-theme')).toBe(applied);
    expect(t.store.items.get(THEME_STORAGE_KEY)).toBe(choice);
  });

  it('follows the desktop only while the choice is system', () => {
    const t = env(false);
    const stop = applyTheme('system', t.env);
    t.d.switchTo(true);
    expect(t.root.getAttribute('data-theme')).toBe('dark');
    t.d.switchTo(false);
    expect(t.root.getAttribute('data-theme')).toBe('light');
    stop();
    applyTheme('light', t.env);
    t.d.switchTo(true);
    expect(t.root.getAttribute('data-theme')).toBe('light');
    expect(t.d.listeners.size).toBe(0);
  });

  it('an explicit choice never listens to the desktop', () => {
    const t = env(true);
    applyTheme('dark', t.env);
    expect(t.d.listeners.size).toBe(0);
  });

  it('still applies when storage refuses the write', () => {
    const t = env(true);
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    applyTheme('dark', {
      ...t.env,
      storage: {
        setItem: () => {
          throw new Error('quota');
        },
      },
    });
    expect(t.root.getAttribute('data-theme')).toBe('dark');
    err.mockRestore();
  });
});
