// Completion works on the text alone: no grammar, no aliases, no backend.

import { replaceSmartQuotes } from './quotes';

export type SuggestionType = 'table' | 'column' | 'keyword' | 'function';

export interface SuggestionItem {
  text: string;
  type: SuggestionType;
}

export interface ColumnCandidate {
  original: string;
  lower: string;
}

export interface CurrentWord {
  word: string;
  start: number;
  end: number;
}

export const TABLE_NAME = 'parquet_table';
export const MAX_SUGGESTIONS = 15;

export const sqlKeywords: readonly string[] = [
  'SELECT', 'FROM', 'WHERE', 'AND', 'OR', 'NOT', 'IN', 'LIKE', 'BETWEEN', 'IS', 'NULL',
  'AS', 'ON', 'JOIN', 'LEFT', 'RIGHT', 'INNER', 'OUTER', 'FULL', 'GROUP', 'BY', 'ORDER',
  'ASC', 'DESC', 'HAVING', 'LIMIT', 'OFFSET', 'DISTINCT', 'UNION', 'ALL', 'EXISTS', 'CASE',
  'WHEN', 'THEN', 'ELSE', 'END', 'CAST', 'COALESCE', 'NULLIF', 'TRUE', 'FALSE', 'ILIKE',
  'WITH',
];

export const sqlFunctions: readonly string[] = [
  'COUNT', 'SUM', 'AVG', 'MIN', 'MAX', 'ROUND', 'ABS', 'UPPER', 'LOWER', 'LENGTH', 'TRIM',
  'SUBSTR', 'REPLACE', 'CONCAT', 'COALESCE', 'DATE_PART', 'DATE_TRUNC', 'CURRENT_DATE',
  'CURRENT_TIMESTAMP', 'STDDEV', 'VARIANCE', 'MEDIAN', 'PERCENTILE_CONT', 'ROW_NUMBER',
  'RANK', 'DENSE_RANK', 'LAG', 'LEAD', 'STRING_AGG', 'LIST', 'ARRAY_AGG',
];

// Lower-cased once per list, so a keystroke compares without allocating.
const KEYWORDS_LOWER = sqlKeywords.map((k) => k.toLowerCase());
const FUNCTIONS_LOWER = sqlFunctions.map((f) => f.toLowerCase());

export function prepareColumns(names: readonly string[]): ColumnCandidate[] {
  return names.map((original) => ({ original, lower: original.toLowerCase() }));
}

// ASCII word characters and the dot only, so a name that starts with a
// non-ASCII letter is never offered.
function isWordUnit(unit: number): boolean {
  return (
    (unit >= 0x61 && unit <= 0x7a) || // a-z
    (unit >= 0x41 && unit <= 0x5a) || // A-Z
    (unit >= 0x30 && unit <= 0x39) || // 0-9
    unit === 0x5f || // _
    unit === 0x2e // .
  );
}

// Scans back from the caret. The pattern /[\w.]*$/ says the same, but a
// regular expression tries it from every position of the text, which is
// quadratic in a long run of word characters that ends before the caret.
export function currentWordAt(text: string, caret: number): CurrentWord {
  const from = Math.min(caret, text.length);
  let start = from;
  while (start > 0 && isWordUnit(text.charCodeAt(start - 1))) start--;
  const word = text.slice(start, from);
  return { word, start: caret - word.length, end: caret };
}

// One pass in a fixed order (table, columns, keywords, functions) that stops
// at the fifteenth hit, so many matching columns shut keywords out.
export function buildSuggestions(word: string, columns: readonly ColumnCandidate[]): SuggestionItem[] {
  const items: SuggestionItem[] = [];
  if (word === '') return items;
  const p = word.toLowerCase();

  if (TABLE_NAME.startsWith(p)) items.push({ text: TABLE_NAME, type: 'table' });

  for (const column of columns) {
    if (column.lower.startsWith(p)) {
      items.push({ text: column.original, type: 'column' });
      if (items.length >= MAX_SUGGESTIONS) return items;
    }
  }
  for (let i = 0; i < sqlKeywords.length; i++) {
    if (KEYWORDS_LOWER[i].startsWith(p)) {
      items.push({ text: sqlKeywords[i], type: 'keyword' });
      if (items.length >= MAX_SUGGESTIONS) return items;
    }
  }
  for (let i = 0; i < sqlFunctions.length; i++) {
    if (FUNCTIONS_LOWER[i].startsWith(p)) {
      items.push({ text: sqlFunctions[i] + '(', type: 'function' });
      if (items.length >= MAX_SUGGESTIONS) return items;
    }
  }
  return items;
}

export interface Acceptance {
  text: string;
  caret: number;
}

// Only the part of the word before the caret is replaced; whatever follows
// the caret (the rest of a word, a selected range) stays after the insertion.
// Returns null when no word precedes the caret: nothing is inserted then.
export function acceptAt(text: string, caret: number, item: SuggestionItem): Acceptance | null {
  const { word, start, end } = currentWordAt(text, caret);
  if (word === '') return null;
  const next = text.slice(0, start) + item.text + text.slice(end);
  return { text: replaceSmartQuotes(next), caret: start + item.text.length };
}

export const BADGES: Record<SuggestionType, string> = {
  keyword: 'KW',
  function: 'FN',
  table: 'TBL',
  column: 'COL',
};
