// The reply records of the backend commands, as they arrive in JSON.

export interface ColumnInfo {
  name: string;
  data_type: string;
  nullable: boolean;
}

export interface ParquetInfo {
  columns: ColumnInfo[];
  total_rows: number;
}

export type Row = string[];

export interface PreviewResult {
  columns: string[];
  rows: Row[];
  total_rows: number;
}

export interface QueryResult {
  columns: string[];
  rows: Row[];
  row_count: number;
}

export interface ColumnStatistics {
  column_name: string;
  data_type: string;
  total_count: number;
  null_count: number;
  unique_count: number | null;
  min_value: string | null;
  max_value: string | null;
  mean: number | null;
  median: number | null;
  std_dev: number | null;
}

/** What the grid starts from: the rows on screen after column visibility and search. */
export interface FilteredData {
  columns: string[];
  rows: Row[];
}

/** Column name to visibility; a name without an entry counts as visible. */
export type ColumnVisibility = Record<string, boolean>;
