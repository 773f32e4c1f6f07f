import { describe, expect, it } from 'vitest';
import { formatCount, formatDecimal, statsSections, type ColumnStatistics } from './stats';

const base: ColumnStatistics = {
  column_name: 'c',
  data_type: 'BIGINT',
  total_count: 1234567,
  null_count: 0,
  unique_count: 3,
  min_value: '1',
  max_value: '9',
  mean: 2.5,
  median: 2,
  std_dev: 1.25,
};

describe('number formats', () => {
  it.each([
    [2.5, '2.50'],
    [1234.5, '1234.50'],
    [1234567.891, '1234567.89'],
    [0, '0.00'],
    [-3.14159, '-3.14'],
    [1e20, '100000000000000000000.00'],
    [1e21, '1000000000000000000000.00'],
    [-1.5e22, '-15000000000000000000000.00'],
    [1.7976931348623157e308, BigInt(1.7976931348623157e308).toString() + '.00'],
    [1e-7, '0.00'],
    [null, 'N/A'],
  ])('decimal %s', (n, expected) => {
    const out = formatDecimal(n);
    expect(out).toBe(expected);
    expect(out).not.toMatch(/e/i);
  });

  it.each([
    [0, '0'],
    [999, '999'],
    [1234567, '1,234,567'],
  ])('count %d', (n, expected) => {
    expect(formatCount(n)).toBe(new Intl.NumberFormat().format(n));
    if (new Intl.NumberFormat().resolvedOptions().locale.startsWith('en')) expect(formatCount(n)).toBe(expected);
  });
});

const headings = (s: ColumnStatistics) => statsSections(s).map((x) => x.heading);
const cells = (s: ColumnStatistics) =>
  Object.fromEntries(statsSections(s).flatMap((x) => x.cells.map((c) => [c.label, c.value])));

describe('sections', () => {
  it.each<[string, Partial<ColumnStatistics>, string[]]>([
    ['numeric column', {}, ['Count Statistics', 'Value Range', 'Numeric Statistics']],
    ['text column', { mean: null, median: null, std_dev: null, min_value: 'apple', max_value: 'pear' }, ['Count Statistics', 'Value Range']],
    ['all NULL', { null_count: 1234567, unique_count: 0, min_value: null, max_value: null, mean: null, median: null, std_dev: null }, ['Count Statistics']],
    ['empty texts as extremes', { min_value: '', max_value: '', mean: null, median: null }, ['Count Statistics']],
    ['only a maximum', { min_value: null, max_value: 'z' }, ['Count Statistics', 'Value Range', 'Numeric Statistics']],
    ['only a median', { mean: null, std_dev: null }, ['Count Statistics', 'Value Range', 'Numeric Statistics']],
    ['std_dev alone', { mean: null, median: null, std_dev: 1 }, ['Count Statistics', 'Value Range']],
  ])('%s', (_, patch, expected) => {
    expect(headings({ ...base, ...patch })).toEqual(expected);
  });

  it.each<[string, Partial<ColumnStatistics>, Record<string, string>]>([
    [
      'numeric column',
      {},
      {
        Count: formatCount(1234567),
        'Null Count': '0',
        'Unique Values': '3',
        'Min Value': '1',
        'Max Value': '9',
        Mean: '2.50',
        Median: '2.00',
        'Std Deviation': '1.25',
      },
    ],
    ['too many distinct values', { unique_count: null }, { 'Unique Values': '> 10,000' }],
    ['many but counted', { unique_count: 10000 }, { 'Unique Values': formatCount(10000) }],
    ['missing std_dev', { std_dev: null }, { 'Std Deviation': 'N/A', Mean: '2.50' }],
    ['missing mean', { mean: null }, { Mean: 'N/A', Median: '2.00' }],
    ['null minimum beside a maximum', { min_value: null }, { 'Min Value': 'N/A', 'Max Value': '9' }],
    ['empty minimum beside a maximum stays empty', { min_value: '' }, { 'Min Value': '', 'Max Value': '9' }],
    ['value shown as it came', { min_value: '1e30', max_value: '<b>x</b>' }, { 'Min Value': '1e30', 'Max Value': '<b>x</b>' }],
  ])('%s', (_, patch, expected) => {
    expect(cells({ ...base, ...patch })).toMatchObject(expected);
  });
});
