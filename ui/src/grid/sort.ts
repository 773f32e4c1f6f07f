import { compareNumbers, wholeNumber, type Num } from './numbers';
import { cellAt, type GridData, type Row, type SortState } from './types';

// One collator for every comparison: building one per call costs far more
// than the comparison itself.
const collator = new Intl.Collator();

/** Header click: asc, then desc, then asc again; another column starts at asc. */
export function toggleSort(sort: SortState, column: string): SortState {
  return sort.column === column && sort.direction === 'asc'
    ? { column, direction: 'desc' }
    : { column, direction: 'asc' };
}

interface Key {
  text: string;
  isNull: boolean;
  num: Num | null;
}

function keyOf(text: string): Key {
  const isNull = text === 'NULL';
  return { text, isNull, num: isNull ? null : wholeNumber(text) };
}

/** Ascending order of two cells; "NULL" goes last. */
function compareKeys(a: Key, b: Key, compareText: (x: string, y: string) => number): number {
  if (a.isNull || b.isNull) return a.isNull === b.isNull ? 0 : a.isNull ? 1 : -1;
  if (a.num && b.num) return compareNumbers(a.num, b.num);
  return compareText(a.text, b.text);
}

/** Ascending comparison of two cell texts, as the sort sees them. */
export function compareCells(a: string, b: string, compareText = collator.compare): number {
  return compareKeys(keyOf(a), keyOf(b), compareText);
}

/**
 * A sorted copy of the rows; the rows themselves when there is no sort column
 * or the data lacks it. Stable, and safe on columns that mix numbers and
 * texts, where the comparison is not transitive: the index tie-break keeps it
 * a strict order for the engine's sort, which then ends with some order.
 */
export function sortRows(
  data: GridData,
  rows: readonly Row[],
  sort: SortState,
  compareText = collator.compare,
): readonly Row[] {
  if (sort.column === null) return rows;
  const index = data.columns.indexOf(sort.column);
  if (index < 0) return rows;
  return sortedBy(rows, rows.map((row) => keyOf(cellAt(row, index))), sort, compareText);
}

function sortedBy(rows: readonly Row[], keys: Key[], sort: SortState, compareText: (x: string, y: string) => number) {
  const sign = sort.direction === 'desc' ? -1 : 1;
  const order = rows.map((_, i) => i);
  const ranks = textRanks(keys, compareText);
  order.sort((i, j) => {
    const a = keys[i];
    const b = keys[j];
    if (a.isNull || b.isNull || (a.num && b.num)) return sign * compareKeys(a, b, compareText) || i - j;
    return sign * (ranks[i] - ranks[j]) || i - j;
  });
  return order.map((i) => rows[i]);
}

// The collator is most of a text column's sort: a sort of n rows asks it
// about n log n pairs, most of them repeats of few distinct texts. Each
// distinct text is ranked once by the same comparison (equal texts share a
// rank), and each row gets its text's rank up front, so the sort compares
// integers and keeps the very same order. A column of numbers alone never
// compares texts, so it ranks nothing.
function textRanks(keys: readonly Key[], compareText: (x: string, y: string) => number): Int32Array {
  const ranks = new Int32Array(keys.length);
  if (!keys.some((k) => !k.isNull && !k.num)) return ranks;
  const distinct = new Set<string>();
  for (const k of keys) if (!k.isNull) distinct.add(k.text);
  const texts = [...distinct].sort(compareText);
  const rank = new Map<string, number>();
  let r = 0;
  texts.forEach((t, i) => {
    if (i > 0 && compareText(texts[i - 1], t) !== 0) r++;
    rank.set(t, r);
  });
  keys.forEach((k, i) => {
    if (!k.isNull) ranks[i] = rank.get(k.text)!;
  });
  return ranks;
}

/**
 * `sortRows` of all the data's rows, or null when the order of the column's
 * cells is not total: numbers (a blank cell reads as 0) beside other texts,
 * where a subset can sort differently from the whole (see `sortRows`). Null
 * too without a sort column or when the data lacks it.
 */
export function sortedIfTotal(data: GridData, sort: SortState, compareText = collator.compare): readonly Row[] | null {
  if (sort.column === null) return null;
  const index = data.columns.indexOf(sort.column);
  if (index < 0) return null;
  let numbers = false;
  let texts = false;
  const keys = new Array<Key>(data.rows.length);
  for (let i = 0; i < keys.length; i++) {
    const key = (keys[i] = keyOf(cellAt(data.rows[i], index)));
    if (key.isNull) continue;
    if (key.num) numbers = true;
    else texts = true;
    if (numbers && texts) return null;
  }
  return sortedBy(data.rows, keys, sort, compareText);
}
