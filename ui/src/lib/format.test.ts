import { describe, expect, it } from 'vitest';
import { fileNameOf, formatFileSize } from './format';

describe('formatFileSize', () => {
  it.each([
    [0, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1280, '1.3 KB'],
    [1536, '1.5 KB'],
    [1126, '1.1 KB'],
    [1048575, '1024 KB'],
    [1048576, '1 MB'],
    [1024 ** 3 - 1, '1024 MB'],
    [1024 ** 3, '1 GB'],
    [5 * 1024 ** 3, '5 GB'],
    [3 * 1024 ** 4, '3072 GB'],
  ])('%i bytes read %s', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });
});

describe('fileNameOf', () => {
  it.each([
    ['/data/sales.parquet', 'sales.parquet'],
    ['C:\\data\\sales.parquet', 'sales.parquet'],
    ['/mixed\\dir/a b.pq', 'a b.pq'],
    ['plain.parquet', 'plain.parquet'],
    ['/dir/', ''],
  ])('%s shows %j', (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });
});
