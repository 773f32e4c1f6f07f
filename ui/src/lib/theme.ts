export type ThemeChoice = 'light' | 'dark' | 'system';
export type AppliedTheme = 'light' | 'dark';

export const THEME_STORAGE_KEY = 'lumvale-theme';
export const DARK_QUERY = '(prefers-color-scheme: dark)';

const ORDER: readonly ThemeChoice[] = ['light', 'dark', 'system'];

export const THEME_LABELS: Record<ThemeChoice, { symbol: string; tooltip: string }> = {
  light: { symbol: '\u2600\uFE0F', tooltip: 'Theme: Light (click to change)' },
  dark: { symbol: '\u{1F319}', tooltip: 'Theme: Dark (click to change)' },
  system: { symbol: '\u{1F4BB}', tooltip: 'Theme: System (click to change)' },
};

function isThemeChoice(value: unknown): value is ThemeChoice {
  return typeof value === 'string' && (ORDER as readonly string[]).includes(value);
}

/** The stored choice, or "system" for anything missing, unreadable or unknown. */
export function readThemeChoice(storage: Pick<Storage, 'getItem'> | null = safeLocalStorage()): ThemeChoice {
  try {
    const value = storage?.getItem(THEME_STORAGE_KEY);
    return isThemeChoice(value) ? value : 'system';
  } catch {
    return 'system';
  }
}

export function nextThemeChoice(choice: ThemeChoice): ThemeChoice {
  return ORDER[(ORDER.indexOf(choice) + 1) % ORDER.length];
}

export interface ThemeEnvironment {
  root: HTMLElement;
  storage: Pick<Storage, 'setItem'> | null;
  matchMedia: ((query: string) => MediaQueryList) | null;
}

export function browserThemeEnvironment(): ThemeEnvironment {
  return {
    root: document.documentElement,
    storage: safeLocalStorage(),
    matchMedia: typeof window.matchMedia === 'function' ? (q) => window.matchMedia(q) : null,
  };
}

/**
 * Stores the choice and sets `data-theme` on the root element. For "system" it
 * follows the desktop's colour scheme until the returned cleanup runs, which
 * the caller does before applying the next choice.
 */
export function applyTheme(choice: ThemeChoice, env: ThemeEnvironment = browserThemeEnvironment()): () => void {
  try {
    env.storage?.setItem(THEME_STORAGE_KEY, choice);
  } catch (e) {
    // A full or refused storage only costs remembering the choice.
    console.error('Failed to store theme:', e);
  }
  const set = (theme: AppliedTheme) => env.root.setAttribute('data-theme', theme);
  if (choice !== 'system') {
    set(choice);
    return () => {};
  }
  const query = env.matchMedia?.(DARK_QUERY);
  if (!query) {
    set('light');
    return () => {};
  }
  set(query.matches ? 'dark' : 'light');
  const onChange = (event: MediaQueryListEvent) => set(event.matches ? 'dark' : 'light');
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}

function safeLocalStorage(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}
