import { describe, expect, it, vi } from 'vitest';
import { DataViewerState } from './DataViewerState.svelte';
import type { ParquetInfo, PreviewResult } from './types';

type Handler = (args: Record<string, unknown>) => unknown;

const info = (names: string[], total = 3): ParquetInfo => ({
  columns: names.map((name) => ({ name, data_type: 'VARCHAR', nullable: true })),
  total_rows: total,
});

const preview = (columns: string[], rows: string[][], total = rows.length): PreviewResult => ({
  columns,
  rows,
  total_rows: total,
});

/** A backend whose commands answer from handlers; an unknown command rejects like the shell does. */
function backend(handlers: Record<string, Handler>) {
  const calls: { cmd: string; args: Record<string, unknown> }[] = [];
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push({ cmd, args });
    const h = handlers[cmd];
    if (!h) throw `unknown command ${cmd}`;
    return h(args);
  });
  return { invoke, calls };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const COLS = ['id', 'name', 'city'];
const ROWS = [
  ['1', 'Ånna', 'Oslo'],
  ['2', 'bob', 'Paris'],
  ['3', 'NULL', ' Rome'],
];

function loadedBackend(extra: Record<string, Handler> = {}) {
  return backend({
    get_parquet_info: () => info(COLS, 3),
    get_parquet_preview: () => preview(COLS, ROWS, 3),
    ...extra,
  });
}

describe('loading a file', () => {
  it('asks for the schema and the first page and shows them', async () => {
    const { invoke, calls } = loadedBackend();
    const s = new DataViewerState(invoke);
    await s.selectFile('/d/a.parquet');
    expect(calls).toEqual([
      { cmd: 'get_parquet_info', args: { filePath: '/d/a.parquet' } },
      { cmd: 'get_parquet_preview', args: { filePath: '/d/a.parquet', limit: 100, offset: 0 } },
    ]);
    expect(s.filePath).toBe('/d/a.parquet');
    expect(s.totalRows).toBe(3);
    expect(s.totalColumnCount).toBe(3);
    expect(s.visibleColumnCount).toBe(3);
    expect(s.filteredData).toEqual({ columns: COLS, rows: ROWS });
    expect(s.error).toBeNull();
    expect(s.loading).toBe(false);
  });

  it('sends the page offset and size of later pages', async () => {
    const { invoke, calls } = loadedBackend();
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    await s.changeRowsPerPage(250);
    await s.goToPage(3);
    const previews = calls.filter((c) => c.cmd === 'get_parquet_preview').map((c) => c.args);
    expect(previews.slice(1)).toEqual([
      { filePath: '/a.parquet', limit: 250, offset: 0 },
      { filePath: '/a.parquet', limit: 250, offset: 750 },
    ]);
    expect(s.currentPage).toBe(3);
    expect(s.rowsPerPage).toBe(250);
  });

  it('is loading while the calls are outstanding', async () => {
    const gate = deferred<PreviewResult>();
    const { invoke } = backend({
      get_parquet_info: () => info(COLS),
      get_parquet_preview: () => gate.promise,
    });
    const s = new DataViewerState(invoke);
    const done = s.selectFile('/a.parquet');
    expect(s.loading).toBe(true);
    gate.resolve(preview(COLS, ROWS));
    await done;
    expect(s.loading).toBe(false);
  });

  it.each([
    ['the schema', 'get_parquet_info'],
    ['the page', 'get_parquet_preview'],
  ])('shows the message and drops the previous data when %s fails', async (_what, failing) => {
    let broken = '';
    const { invoke } = loadedBackend({
      get_parquet_info: () => {
        if (broken === 'get_parquet_info') throw 'File is not a valid Parquet file.';
        return info(COLS);
      },
      get_parquet_preview: () => {
        if (broken === 'get_parquet_preview') throw 'File is not a valid Parquet file.';
        return preview(COLS, ROWS);
      },
    });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    broken = failing;
    await s.selectFile('/b.parquet');
    expect(s.error).toBe('Error reading file: File is not a valid Parquet file.');
    expect(s.parquetInfo).toBeNull();
    expect(s.preview).toBeNull();
    expect(s.filePath).toBe('/b.parquet');
    expect(s.filteredData).toEqual({ columns: [], rows: [] });
    expect(s.loading).toBe(false);
  });

  it('a successful load clears an earlier banner; a page change alone does not', async () => {
    let fail = true;
    const { invoke } = loadedBackend({
      get_parquet_preview: () => {
        if (fail) throw 'boom';
        return preview(COLS, ROWS, 300);
      },
    });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    expect(s.error).toBe('Error reading file: boom');
    fail = false;
    const paging = s.goToPage(1);
    expect(s.error).toBe('Error reading file: boom');
    await paging;
    expect(s.error).toBeNull();
  });

  it('shows every column again after any load', async () => {
    const { invoke } = loadedBackend({ get_parquet_preview: () => preview(COLS, ROWS, 500) });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.toggleColumn('name');
    expect(s.filteredData.columns).toEqual(['id', 'city']);
    await s.goToPage(1);
    expect(s.filteredData.columns).toEqual(COLS);
    s.clearAllColumns();
    await s.changeRowsPerPage(50);
    expect(s.visibleColumnCount).toBe(3);
  });

  it('selecting another file resets the view but keeps the SQL, the page size and the panel', async () => {
    const { invoke } = loadedBackend({
      run_query: () => ({ columns: ['n'], rows: [['1']], row_count: 1 }),
      get_parquet_preview: () => preview(COLS, ROWS, 1000),
    });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    await s.changeRowsPerPage(50);
    await s.goToPage(4);
    s.setSqlQuery('SELECT 1');
    s.setShowColumnPanel(true);
    s.setSearchText('x');
    await s.executeQuery();
    const next = s.selectFile('/b.parquet');
    // Cleared at once, before any data of the new file arrives.
    expect(s.visibleColumnCount).toBe(0);
    expect([s.currentPage, s.isQueryMode, s.queryResult, s.searchText]).toEqual([0, false, null, '']);
    await next;
    expect([s.sqlQuery, s.rowsPerPage, s.showColumnPanel]).toEqual(['SELECT 1', 50, true]);
  });

  it.each([
    ['goToPage', (s: DataViewerState) => s.goToPage(1)],
    ['changeRowsPerPage', (s: DataViewerState) => s.changeRowsPerPage(50)],
    ['executeQuery', (s: DataViewerState) => s.executeQuery()],
    ['openColumnStats', (s: DataViewerState) => s.openColumnStats('id')],
  ])('%s does nothing before a file is chosen', async (_name, op) => {
    const { invoke } = loadedBackend();
    const s = new DataViewerState(invoke);
    await op(s);
    expect(invoke).not.toHaveBeenCalled();
    expect([s.currentPage, s.rowsPerPage, s.showStatsModal]).toEqual([0, 100, false]);
  });

  it('applies only the newest of two overlapping loads', async () => {
    const pages: Record<number, ReturnType<typeof deferred<PreviewResult>>> = {
      0: deferred(),
      100: deferred(),
    };
    const { invoke } = backend({
      get_parquet_info: () => info(COLS, 300),
      get_parquet_preview: (a) => pages[a.offset as number].promise,
    });
    const s = new DataViewerState(invoke);
    const first = s.selectFile('/a.parquet');
    // Let the first load reach its page request before the second starts.
    await new Promise((r) => setTimeout(r, 0));
    const second = s.goToPage(1);
    await new Promise((r) => setTimeout(r, 0));
    pages[100].resolve(preview(COLS, [['page 2', '', '']], 300));
    await second;
    expect(s.loading).toBe(true);
    pages[0].resolve(preview(COLS, [['page 1', '', '']], 300));
    await first;
    expect(s.preview?.rows).toEqual([['page 2', '', '']]);
    expect(s.loading).toBe(false);
  });
});

describe('paging numbers', () => {
  it.each([
    // total, per page, page, totalPages, startRow, endRow
    [0, 100, 0, 0, 1, 0],
    [250, 100, 2, 3, 201, 250],
    [250, 100, 0, 3, 1, 100],
    [100, 100, 0, 1, 1, 100],
    [101, 50, 2, 3, 101, 101],
  ])('%i rows, %i a page, page %i', async (total, size, page, pages, start, end) => {
    const { invoke } = loadedBackend({ get_parquet_preview: () => preview(COLS, [], total) });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    await s.changeRowsPerPage(size);
    if (page) await s.goToPage(page);
    expect([s.totalPages, s.startRow, s.endRow]).toEqual([pages, start, end]);
  });

  it('takes the row count from the page, not the schema', async () => {
    const { invoke } = loadedBackend({
      get_parquet_info: () => info(COLS, 999),
      get_parquet_preview: () => preview(COLS, ROWS, 7),
    });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    expect(s.totalRows).toBe(7);
  });
});

describe('search over the rows on hand', () => {
  it.each([
    ['', [0, 1, 2]],
    ['   ', [0, 1, 2]],
    ['BOB', [1]],
    ['åNNA', [0]],
    [' rome', [2]],
    ['null', [2]],
    ['o', [0, 1, 2]],
    ['zzz', []],
  ])('%j keeps rows %j', async (text, kept) => {
    const { invoke } = loadedBackend();
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.setSearchText(text as string);
    expect(s.filteredData.rows).toEqual((kept as number[]).map((i) => ROWS[i]));
  });

  it('searches only the visible cells and cuts rows down to them', async () => {
    const { invoke } = loadedBackend();
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.toggleColumn('city');
    expect(s.filteredData).toEqual({ columns: ['id', 'name'], rows: ROWS.map((r) => r.slice(0, 2)) });
    s.setSearchText('paris');
    expect(s.filteredData.rows).toEqual([]);
  });

  it.each([
    ['bc', []],
    ['b\u0000c', []],
    ['a\u0000b', [1]],
    ['cd', [0]],
    // a capital sigma at the end of a cell is a final sigma, as in the cell alone
    ['ος', [2]],
    ['οσ', []],
  ])('%j matches inside one cell, never across two', async (text, kept) => {
    const rows = [
      ['ab', 'cd'],
      ['a\u0000b', 'x'],
      ['ΟΔΟΣ', 'ΑΒ'],
    ];
    const { invoke } = loadedBackend({ get_parquet_preview: () => preview(['p', 'q'], rows) });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.setSearchText(text as string);
    expect(s.filteredData.rows).toEqual((kept as number[]).map((i) => rows[i]));
  });

  it('searches each new page and a query result by their own cells', async () => {
    const pages = [
      [['Oslo'], ['Bergen']],
      [['Tromsø'], ['Oslofjord']],
    ];
    const { invoke } = loadedBackend({
      get_parquet_info: () => info(['city'], 4),
      get_parquet_preview: (a) => preview(['city'], pages[(a.offset as number) / 2], 4),
      run_query: () => ({ columns: ['city'], rows: [['OSLO'], ['Lima']], row_count: 2 }),
    });
    const s = new DataViewerState(invoke);
    s.rowsPerPage = 2;
    await s.selectFile('/a.parquet');
    s.setSearchText('oslo');
    expect(s.filteredData.rows).toEqual([['Oslo']]);
    await s.goToPage(1);
    expect(s.filteredData.rows).toEqual([['Oslofjord']]);
    await s.executeQuery();
    expect(s.filteredData.rows).toEqual([['OSLO']]);
    // what the grid sizes its columns by: the whole result, unsearched
    expect(s.heldData.rows).toEqual([['OSLO'], ['Lima']]);
  });

  it('holds every column and row of the page apart from visibility and search', async () => {
    const { invoke } = loadedBackend();
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.toggleColumn('name');
    s.setSearchText('bob');
    expect(s.filteredData).toEqual({ columns: ['id', 'city'], rows: [] });
    expect(s.heldData).toEqual({ columns: COLS, rows: ROWS });
  });

  it('lower-cases without the locale (dotted capital I)', async () => {
    const { invoke } = loadedBackend({
      get_parquet_preview: () => preview(['w'], [['İstanbul'], ['istanbul']]),
    });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.setSearchText('İ');
    expect(s.filteredData.rows).toEqual([['İstanbul']]);
  });
});

describe('column visibility', () => {
  it('toggles, selects all and clears all', async () => {
    const { invoke } = loadedBackend();
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.toggleColumn('id');
    expect(s.visibleColumns.id).toBe(false);
    s.toggleColumn('id');
    expect(s.visibleColumns.id).toBe(true);
    s.clearAllColumns();
    expect(s.visibleColumnCount).toBe(0);
    expect(s.filteredData.columns).toEqual([]);
    s.selectAllColumns();
    expect(s.visibleColumnCount).toBe(3);
  });

  it('a name without an entry becomes visible on toggle', () => {
    const s = new DataViewerState(vi.fn());
    s.toggleColumn('ghost');
    expect(s.visibleColumns.ghost).toBe(true);
    s.selectAllColumns();
    s.clearAllColumns();
    expect(s.visibleColumns.ghost).toBe(true);
  });

  it.each(['__proto__', 'constructor', 'toString'])('treats a column named %s as any other', async (odd) => {
    const cols = ['a', odd];
    const { invoke } = loadedBackend({
      get_parquet_info: () => info(cols),
      get_parquet_preview: () => preview(cols, [['1', '2']]),
    });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    expect(s.visibleColumnCount).toBe(2);
    s.toggleColumn(odd);
    expect(s.filteredData).toEqual({ columns: ['a'], rows: [['1']] });
    expect(s.visibleColumnCount).toBe(1);
  });
});

describe('queries', () => {
  const result = { columns: ['n'], rows: [['1'], ['2']], row_count: 2 };

  it('sends the text as typed and shows the whole result', async () => {
    const { invoke, calls } = loadedBackend({ run_query: () => result });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.toggleColumn('id');
    s.setSqlQuery('  SELECT 1  \n');
    await s.executeQuery();
    expect(calls.at(-1)).toEqual({ cmd: 'run_query', args: { filePath: '/a.parquet', sql: '  SELECT 1  \n' } });
    expect(s.isQueryMode).toBe(true);
    expect(s.filteredData).toEqual({ columns: ['n'], rows: result.rows });
    s.setSearchText('2');
    expect(s.filteredData.rows).toEqual([['2']]);
  });

  it.each(['', '  \n\t'])('does not send a blank text %j', async (sql) => {
    const { invoke } = loadedBackend({ run_query: () => result });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.setSqlQuery(sql);
    await s.executeQuery();
    expect(invoke.mock.calls.map((c) => c[0])).not.toContain('run_query');
  });

  it.each([
    ['preview mode keeps the preview', false],
    ['query mode stays with no result', true],
  ])('a failed query in %s', async (_what, fromQueryMode) => {
    let fail = false;
    const { invoke } = loadedBackend({
      run_query: () => {
        if (fail) throw 'Invalid query: Only SELECT queries are allowed';
        return result;
      },
    });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    if (fromQueryMode) await s.executeQuery();
    fail = true;
    await s.executeQuery();
    expect(s.error).toBe('Query error: Invalid query: Only SELECT queries are allowed');
    expect(s.queryResult).toBeNull();
    expect(s.isQueryMode).toBe(fromQueryMode);
    expect(s.filteredData.columns).toEqual(fromQueryMode ? [] : COLS);
    s.showOriginalData();
    expect([s.isQueryMode, s.error]).toEqual([false, null]);
    expect(s.filteredData.columns).toEqual(COLS);
  });

  it('clears the banner when a query starts', async () => {
    const gate = deferred<unknown>();
    const { invoke } = loadedBackend({ run_query: () => gate.promise });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.error = 'Error loading statistics: x';
    const q = s.executeQuery();
    expect([s.error, s.loading]).toEqual([null, true]);
    gate.resolve(result);
    await q;
    expect(s.loading).toBe(false);
  });

  it('drops a result that arrives after another file was chosen', async () => {
    const gate = deferred<unknown>();
    const { invoke } = loadedBackend({ run_query: () => gate.promise });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    const q = s.executeQuery();
    await s.selectFile('/b.parquet');
    gate.resolve(result);
    await q;
    expect([s.isQueryMode, s.queryResult, s.loading]).toEqual([false, null, false]);
  });
});

describe('column statistics', () => {
  const stats = {
    column_name: 'id',
    data_type: 'BIGINT',
    total_count: 3,
    null_count: 0,
    unique_count: 3,
    min_value: '1',
    max_value: '3',
    mean: 2,
    median: 2,
    std_dev: 1,
  };

  it('opens the dialog loading, then shows the record', async () => {
    const gate = deferred<unknown>();
    const { invoke, calls } = loadedBackend({ get_column_statistics: () => gate.promise });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    const open = s.openColumnStats('id');
    expect([s.showStatsModal, s.statsLoading, s.selectedColumn, s.columnStats]).toEqual([true, true, 'id', null]);
    gate.resolve(stats);
    await open;
    expect(calls.at(-1)).toEqual({ cmd: 'get_column_statistics', args: { filePath: '/a.parquet', columnName: 'id' } });
    expect([s.statsLoading, s.columnStats]).toEqual([false, stats]);
    s.closeStatsModal();
    expect([s.showStatsModal, s.columnStats, s.selectedColumn]).toEqual([false, null, null]);
  });

  it('closes the dialog and shows the banner on failure, keeping an earlier banner until then', async () => {
    const { invoke } = loadedBackend({
      get_column_statistics: () => {
        throw 'Column not found';
      },
    });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    s.error = 'Query error: earlier';
    const open = s.openColumnStats('computed');
    expect(s.error).toBe('Query error: earlier');
    await open;
    expect(s.error).toBe('Error loading statistics: Column not found');
    expect([s.showStatsModal, s.statsLoading, s.columnStats]).toEqual([false, false, null]);
  });

  it('drops a reply that comes after the dialog was closed or moved to another column', async () => {
    const gates: Record<string, ReturnType<typeof deferred<unknown>>> = { a: deferred(), b: deferred() };
    const { invoke } = loadedBackend({ get_column_statistics: (a) => gates[a.columnName as string].promise });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    const first = s.openColumnStats('a');
    const second = s.openColumnStats('b');
    gates.a.resolve({ ...stats, column_name: 'a' });
    await first;
    expect([s.columnStats, s.statsLoading]).toEqual([null, true]);
    gates.b.resolve({ ...stats, column_name: 'b' });
    await second;
    expect(s.columnStats?.column_name).toBe('b');
  });

  it('a failure after the dialog was closed leaves no banner', async () => {
    const gate = deferred<unknown>();
    const { invoke } = loadedBackend({ get_column_statistics: () => gate.promise });
    const s = new DataViewerState(invoke);
    await s.selectFile('/a.parquet');
    const open = s.openColumnStats('id');
    s.closeStatsModal();
    gate.reject('late');
    await open;
    expect([s.error, s.showStatsModal, s.statsLoading]).toEqual([null, false, false]);
  });
});
