import { leadingInteger } from './numbers';

export const PAGE_SIZES = [50, 100, 250, 500, 1000] as const;

export type PageCommit = { goTo: number } | { reset: string };

/** What leaving the page field does: load a page (0-based), or show the current number again. */
export function commitPage(pageInput: string, currentPage: number, totalPages: number): PageCommit {
  const n = leadingInteger(pageInput);
  if (n !== null && n >= 1 && n <= totalPages) return { goTo: n - 1 };
  return { reset: String(currentPage + 1) };
}
