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

/**
 * The most frequent texts of a column, most frequent first. Equal counts put
 * the small canonical integers first by value, then the other texts in the
 * order they first occur. A Map keeps texts such as "__proto__" ordinary.
 */
export function distinctValues(data: GridData, column: string, limit = DISTINCT_LIMIT): DistinctEntry[] {
  const index = data.columns.indexOf(column);
  if (index < 0) return [];
  const counts = new Map<string, number>();
  for (const row of data.rows) {
    const v = cellAt(row, index);
    counts.set(v, (counts.get(v) ?? 0) + 1);
  }
  const entries = Array.from(counts, ([value, count]) => ({ value, count, index: indexValue(value) }));
  // Array.prototype.sort is stable, so texts that tie keep their first-seen order.
  entries.sort((a, b) => {
    if (a.count !== b.count) return b.count - a.count;
    if (a.index >= 0 || b.index >= 0) {
      if (a.index < 0) return 1;
      if (b.index < 0) return -1;
      return a.index - b.index;
    }
    return 0;
  });
  return entries.slice(0, limit).map(({ value, count }) => ({ value, count }));
}
