import { cellAt, type GridData } from './types';

export interface DistinctEntry {
  value: string;
  count: number;
}

export const DISTINCT_LIMIT = 50;

// Texts such as "0" or "42" that rank before other texts of the same count.
const MAX_INDEX = 4294967294;
const CANONICAL_INTEGER = /^(?:0|[1-9]\d{0,9})$/;

function indexValue(text: string): number {
  if (!CANONICAL_INTEGER.test(text)) return -1;
  const n = Number(text);
  return n <= MAX_INDEX ? n : -1;
}

interface Counted {
  value: string;
  count: number;
  index: number;
}

// Negative when a ranks before b; 0 for texts of one count, which keep the
// order in which they were first met.
function rank(a: Counted, b: Counted): number {
  if (a.count !== b.count) return b.count - a.count;
  if (a.index >= 0 || b.index >= 0) {
    if (a.index < 0) return 1;
    if (b.index < 0) return -1;
    return a.index - b.index;
  }
  return 0;
}

/**
 * The most frequent texts of a column, most frequent first. Equal counts put
 * the small canonical integers first by value, then the other texts in the
 * order they first occur. A Map keeps texts such as "__proto__" ordinary.
 */
export function distinctValues(data: GridData, column: string, limit = DISTINCT_LIMIT): DistinctEntry[] {
  const index = data.columns.indexOf(column);
  if (index < 0 || limit <= 0) return [];
  const counts = new Map<string, number>();
  for (const row of data.rows) {
    const v = cellAt(row, index);
    counts.set(v, (counts.get(v) ?? 0) + 1);
  }
  // A query result may hold 100,000 different texts, of which only the first
  // few are shown: keep those, in rank order, rather than sort them all. The
  // Map yields texts in the order they were first met, and a text goes after
  // those it ties with, so ties keep that order.
  const top: Counted[] = [];
  for (const [value, count] of counts) {
    if (top.length === limit && count < top[limit - 1].count) continue;
    const entry = { value, count, index: indexValue(value) };
    if (top.length === limit && rank(entry, top[limit - 1]) >= 0) continue;
    let lo = 0;
    let hi = top.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (rank(entry, top[mid]) < 0) hi = mid;
      else lo = mid + 1;
    }
    top.splice(lo, 0, entry);
    if (top.length > limit) top.pop();
  }
  return top.map(({ value, count }) => ({ value, count }));
}
