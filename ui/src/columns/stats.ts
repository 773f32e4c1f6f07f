// What the statistics dialog shows for one reply of get_column_statistics.

import type { ColumnStatistics } from '../state/types';

export type { ColumnStatistics };

export interface StatCell {
  label: string;
  value: string;
}

export interface StatSection {
  heading: string;
  cells: StatCell[];
}

export const NOT_AVAILABLE = 'N/A';
export const MANY_DISTINCT = '> 10,000';

const grouping = new Intl.NumberFormat(undefined, { maximumFractionDigits: 0 });

export function formatCount(n: number): string {
  return grouping.format(n);
}

// toFixed switches to exponent form from 1e21 on. Doubles that large are
// whole numbers, so their exact digits come from BigInt.
export function formatDecimal(n: number | null): string {
  if (n === null || !Number.isFinite(n)) return NOT_AVAILABLE;
  if (Math.abs(n) >= 1e21) return BigInt(n).toString() + '.00';
  return n.toFixed(2);
}

function textOrNA(v: string | null): string {
  return v === null ? NOT_AVAILABLE : v;
}

export function isNullable(stats: ColumnStatistics): boolean {
  return stats.null_count > 0;
}

export function statsSections(stats: ColumnStatistics): StatSection[] {
  const sections: StatSection[] = [
    {
      heading: 'Count Statistics',
      cells: [
        { label: 'Count', value: formatCount(stats.total_count) },
        { label: 'Null Count', value: formatCount(stats.null_count) },
        {
          label: 'Unique Values',
          value: stats.unique_count === null ? MANY_DISTINCT : formatCount(stats.unique_count),
        },
      ],
    },
  ];
  if (!!stats.min_value || !!stats.max_value) {
    sections.push({
      heading: 'Value Range',
      cells: [
        { label: 'Min Value', value: textOrNA(stats.min_value) },
        { label: 'Max Value', value: textOrNA(stats.max_value) },
      ],
    });
  }
  // A standard deviation alone does not bring the section.
  if (stats.mean !== null || stats.median !== null) {
    sections.push({
      heading: 'Numeric Statistics',
      cells: [
        { label: 'Mean', value: formatDecimal(stats.mean) },
        { label: 'Median', value: formatDecimal(stats.median) },
        { label: 'Std Deviation', value: formatDecimal(stats.std_dev) },
      ],
    });
  }
  return sections;
}
