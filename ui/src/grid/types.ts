// Shapes the grid shares with the page around it. The state holder is typed
// by what the grid reads and calls, so the grid does not depend on how the
// holder is built.

export type Row = readonly string[];

export interface GridData {
  readonly columns: readonly string[];
  readonly rows: readonly Row[];
}

export type ValueOperator = 'equals' | 'not_equals' | 'contains' | 'greater_than' | 'less_than';
export type NullOperator = 'not_null' | 'is_null';
export type FilterOperator = ValueOperator | NullOperator;

export type ColumnFilter =
  | { column: string; operator: ValueOperator; value: string }
  | { column: string; operator: NullOperator; value?: undefined };

export type SortDirection = 'asc' | 'desc';

export interface SortState {
  column: string | null;
  direction: SortDirection;
}

export interface HeaderMenuState {
  visible: boolean;
  x: number;
  y: number;
  columnName: string;
  showFilterInput: ValueOperator | null;
  filterInputValue: string;
  showDistinctValues: boolean;
}

export interface GridViewer {
  readonly filteredData: GridData;
  /** Every row and column held (before visibility and search): column widths are taken from these. */
  readonly heldData: GridData;
  /** `filteredData` before the search; without it every search keystroke sorts what it left. */
  readonly shownData?: GridData;
  readonly isQueryMode: boolean;
  readonly queryResult: { readonly rows: readonly Row[] } | null;
  readonly searchText: string;
  readonly startRow: number;
  readonly endRow: number;
  readonly totalRows: number;
  readonly visibleColumnCount: number;
  readonly currentPage: number;
  readonly totalPages: number;
  readonly rowsPerPage: number;
  readonly loading: boolean;
  setSearchText(text: string): void;
  goToPage(page: number): unknown;
  changeRowsPerPage(size: number): unknown;
  openColumnStats(columnName: string): unknown;
}

/** A cell as text, whatever arrived: a short or odd row must not break a filter or the sort. */
export function cellAt(row: Row, index: number): string {
  const v = row[index] as unknown;
  return typeof v === 'string' ? v : v == null ? '' : String(v);
}
