import { invoke as bridgeInvoke, type Invoke } from '../lib/bridge';
import { searchRows } from './search';
import type {
  ColumnStatistics,
  ColumnVisibility,
  FilteredData,
  ParquetInfo,
  PreviewResult,
  QueryResult,
} from './types';

export const DEFAULT_SQL = 'SELECT * FROM parquet_table LIMIT 100';
export const DEFAULT_ROWS_PER_PAGE = 100;

// A rejection arrives as the backend's plain message; anything else (a thrown
// Error from a broken bridge) is still shown as text rather than "[object Object]".
function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

function visibilityOf(names: readonly string[], visible: boolean): ColumnVisibility {
  // No prototype, so a column named "__proto__" or "constructor" is an ordinary entry.
  const map: ColumnVisibility = Object.create(null);
  for (const name of names) map[name] = visible;
  return map;
}

/**
 * Everything the page knows about the open file, and the only place that talks
 * to the backend. Replies that a later operation has overtaken are dropped, so
 * the screen always shows the answer to the last thing the user asked for.
 */
export class DataViewerState {
  filePath = $state<string | null>(null);
  parquetInfo = $state.raw<ParquetInfo | null>(null);
  preview = $state.raw<PreviewResult | null>(null);
  currentPage = $state(0);
  rowsPerPage = $state(DEFAULT_ROWS_PER_PAGE);
  sqlQuery = $state(DEFAULT_SQL);
  queryResult = $state.raw<QueryResult | null>(null);
  isQueryMode = $state(false);
  visibleColumns = $state.raw<ColumnVisibility>(visibilityOf([], true));
  showColumnPanel = $state(false);
  selectedColumn = $state<string | null>(null);
  columnStats = $state.raw<ColumnStatistics | null>(null);
  statsLoading = $state(false);
  showStatsModal = $state(false);
  error = $state<string | null>(null);
  searchText = $state('');

  // Loads and queries share one flag; it stays set until the last of them ends.
  #running = $state(0);
  loading = $derived(this.#running > 0);

  totalRows = $derived(this.preview?.total_rows ?? 0);
  totalPages = $derived(this.totalRows === 0 ? 0 : Math.ceil(this.totalRows / this.rowsPerPage));
  startRow = $derived(this.currentPage * this.rowsPerPage + 1);
  endRow = $derived(Math.min(this.startRow + this.rowsPerPage - 1, this.totalRows));
  visibleColumnCount = $derived(Object.values(this.visibleColumns).filter((v) => v === true).length);
  totalColumnCount = $derived(this.parquetInfo?.columns.length ?? 0);

  /** The rows and columns the page holds, before visibility and search: what the grid sizes its columns by. */
  heldData: FilteredData = $derived.by(() => {
    if (this.isQueryMode) return { columns: this.queryResult?.columns ?? [], rows: this.queryResult?.rows ?? [] };
    return this.preview ? { columns: this.preview.columns, rows: this.preview.rows } : { columns: [], rows: [] };
  });

  // Narrowed to the visible columns but not searched, so a search keystroke
  // does not cut every row down to its visible cells again.
  #shownData: FilteredData = $derived.by(() => this.#computeShownData());

  /** `filteredData` before the search: a sort kept across search keystrokes is taken from these rows. */
  get shownData(): FilteredData {
    return this.#shownData;
  }

  filteredData: FilteredData = $derived.by(() => {
    const { columns, rows } = this.#shownData;
    if (this.searchText.trim() === '') return this.#shownData;
    return { columns, rows: searchRows(rows, this.searchText.toLowerCase()) };
  });

  #invoke: Invoke;
  // Each counter names the newest call of its kind; a reply carrying an older
  // number has been overtaken and is dropped.
  #loadSeq = 0;
  #querySeq = 0;
  #statsCallSeq = 0;
  #statsViewSeq = 0;

  constructor(invoke: Invoke = bridgeInvoke) {
    this.#invoke = invoke;
  }

  /** The file named on the command line, handed out once by the backend. */
  pendingFile(): Promise<unknown> {
    return this.#invoke('get_pending_file', {});
  }

  #computeShownData(): FilteredData {
    if (this.isQueryMode || !this.preview) return this.heldData;
    const visible = this.visibleColumns;
    const keep: number[] = [];
    this.preview.columns.forEach((name, i) => {
      if (visible[name] !== false) keep.push(i);
    });
    if (keep.length === this.preview.columns.length) return this.heldData;
    return {
      columns: keep.map((i) => this.preview!.columns[i]),
      rows: this.preview.rows.map((row) => keep.map((i) => row[i])),
    };
  }

  async #loadPage(path: string, page: number, size: number): Promise<void> {
    const seq = ++this.#loadSeq;
    this.#running++;
    try {
      const info = (await this.#invoke('get_parquet_info', { filePath: path })) as ParquetInfo;
      if (seq !== this.#loadSeq) return;
      this.parquetInfo = info;
      this.visibleColumns = visibilityOf(
        info.columns.map((c) => c.name),
        true,
      );
      const preview = (await this.#invoke('get_parquet_preview', {
        filePath: path,
        limit: size,
        offset: page * size,
      })) as PreviewResult;
      if (seq !== this.#loadSeq) return;
      this.preview = preview;
      this.error = null;
    } catch (e) {
      if (seq !== this.#loadSeq) return;
      this.error = 'Error reading file: ' + errorText(e);
      this.parquetInfo = null;
      this.preview = null;
    } finally {
      this.#running--;
    }
  }

  selectFile = (path: string): Promise<void> => {
    this.filePath = path;
    this.error = null;
    this.currentPage = 0;
    this.isQueryMode = false;
    this.queryResult = null;
    this.visibleColumns = visibilityOf([], true);
    this.searchText = '';
    // A query still running for the previous selection no longer applies.
    this.#querySeq++;
    return this.#loadPage(path, 0, this.rowsPerPage);
  };

  goToPage = async (page: number): Promise<void> => {
    if (this.filePath === null) return;
    this.currentPage = page;
    await this.#loadPage(this.filePath, page, this.rowsPerPage);
  };

  changeRowsPerPage = async (size: number): Promise<void> => {
    if (this.filePath === null) return;
    this.rowsPerPage = size;
    this.currentPage = 0;
    await this.#loadPage(this.filePath, 0, size);
  };

  setSqlQuery = (text: string): void => {
    this.sqlQuery = text;
  };

  executeQuery = async (): Promise<void> => {
    if (this.filePath === null || this.sqlQuery.trim() === '') return;
    const seq = ++this.#querySeq;
    this.#running++;
    this.error = null;
    try {
      const result = (await this.#invoke('run_query', {
        filePath: this.filePath,
        sql: this.sqlQuery,
      })) as QueryResult;
      if (seq !== this.#querySeq) return;
      this.queryResult = result;
      this.isQueryMode = true;
    } catch (e) {
      if (seq !== this.#querySeq) return;
      this.error = 'Query error: ' + errorText(e);
      this.queryResult = null;
    } finally {
      this.#running--;
    }
  };

  showOriginalData = (): void => {
    this.#querySeq++;
    this.isQueryMode = false;
    this.queryResult = null;
    this.error = null;
  };

  toggleColumn = (name: string): void => {
    const next: ColumnVisibility = Object.assign(Object.create(null), this.visibleColumns);
    next[name] = !(name in this.visibleColumns ? this.visibleColumns[name] : false);
    this.visibleColumns = next;
  };

  selectAllColumns = (): void => {
    if (!this.parquetInfo) return;
    this.visibleColumns = visibilityOf(
      this.parquetInfo.columns.map((c) => c.name),
      true,
    );
  };

  clearAllColumns = (): void => {
    if (!this.parquetInfo) return;
    this.visibleColumns = visibilityOf(
      this.parquetInfo.columns.map((c) => c.name),
      false,
    );
  };

  setShowColumnPanel = (show: boolean): void => {
    this.showColumnPanel = show;
  };

  openColumnStats = async (name: string): Promise<void> => {
    if (this.filePath === null) return;
    const call = ++this.#statsCallSeq;
    const view = ++this.#statsViewSeq;
    this.selectedColumn = name;
    this.showStatsModal = true;
    this.statsLoading = true;
    this.columnStats = null;
    try {
      const stats = (await this.#invoke('get_column_statistics', {
        filePath: this.filePath,
        columnName: name,
      })) as ColumnStatistics;
      if (view === this.#statsViewSeq) this.columnStats = stats;
    } catch (e) {
      if (view === this.#statsViewSeq) {
        this.error = 'Error loading statistics: ' + errorText(e);
        this.showStatsModal = false;
      }
    } finally {
      if (call === this.#statsCallSeq) this.statsLoading = false;
    }
  };

  closeStatsModal = (): void => {
    this.#statsViewSeq++;
    this.showStatsModal = false;
    this.columnStats = null;
    this.selectedColumn = null;
  };

  setSearchText = (text: string): void => {
    this.searchText = text;
  };
}
