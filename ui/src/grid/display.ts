import { applyFilters } from './filters';
import { sortRows, sortedIfTotal } from './sort';
import type { ColumnFilter, GridData, Row, SortState } from './types';

// One sorted copy per set of rows, for the latest sort asked of it: a search
// keystroke on a sorted query result of a million rows then narrows that copy
// instead of sorting what the search left. `null` remembers a column that
// cannot be sorted once for all subsets.
interface Presorted {
  column: string;
  direction: SortState['direction'];
  rows: readonly Row[] | null;
}
const presorted = new WeakMap<readonly Row[], Presorted>();

function cachedSort(shown: GridData, sort: SortState, compute: boolean): readonly Row[] | null {
  if (sort.column === null) return null;
  const hit = presorted.get(shown.rows);
  if (hit && hit.column === sort.column && hit.direction === sort.direction) return hit.rows;
  if (!compute) return null;
  const rows = sortedIfTotal(shown, sort);
  presorted.set(shown.rows, { column: sort.column, direction: sort.direction, rows });
  return rows;
}

/**
 * The sorted rows of `searched` that pass the filters: the same list, row for
 * row, as sorting those rows after filtering them. `shown` is what the search
 * started from, and `searched` holds some of its very rows in their order.
 *
 * When the sort column's cells are totally ordered, the sort (stable, ties in
 * received order) puts every row at a place fixed by its cell and its place
 * among the received rows, so a subset sorted keeps the order it has in the
 * whole list sorted: narrowing the sorted whole gives the same rows. A search
 * that keeps few rows still sorts only those, unless the whole is sorted
 * already; `passed` is asked for only then.
 */
export function sortedPassing(
  shown: GridData,
  searched: GridData,
  filters: readonly ColumnFilter[],
  sort: SortState,
  passed: () => readonly Row[] = () => applyFilters(searched, filters),
): readonly Row[] {
  const sorted = cachedSort(shown, sort, searched.rows.length * 2 >= shown.rows.length);
  if (sorted === null) return sortRows(searched, passed(), sort);
  let rows = sorted;
  // The search only ever drops rows, so the same count means the same rows.
  if (searched.rows.length !== shown.rows.length) {
    const kept = new Set(searched.rows);
    rows = sorted.filter((row) => kept.has(row));
  }
  return applyFilters({ columns: searched.columns, rows }, filters);
}
