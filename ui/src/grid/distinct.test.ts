import { describe, expect, it } from 'vitest';
import { distinctValues } from './distinct';
import type { GridData } from './types';

const col = (cells: string[]): GridData => ({ columns: ['v'], rows: cells.map((c) => [c]) });
const values = (cells: string[], limit?: number) => distinctValues(col(cells), 'v', limit).map((e) => e.value);

describe('distinctValues', () => {
  it.each<[string, string[], string[]]>([
    ['ties: small integers by value, then texts as met', ['b', '10', 'a', '2'], ['2', '10', 'b', 'a']],
    ['counts first', ['a', 'b', 'b', '1', 'c', 'c', 'c'], ['c', 'b', '1', 'a']],
    ['non-canonical integers are texts', ['z', '01', '-1', '1.0', '3', '+2'], ['3', 'z', '01', '-1', '1.0', '+2']],
    ['the index range ends at 4294967294', ['x', '4294967295', '4294967294', '0'], ['0', '4294967294', 'x', '4294967295']],
    ['NULL and empty count like other texts', ['NULL', '', 'NULL', ''], ['NULL', '']],
    ['names of object members are plain values', ['__proto__', 'constructor', '__proto__', 'toString'], ['__proto__', 'constructor', 'toString']],
  ])('%s', (_, cells, expected) => {
    expect(values(cells)).toEqual(expected);
  });

  it('counts each text exactly', () => {
    expect(distinctValues(col(['a', 'A', 'a ', 'a', '__proto__', '__proto__']), 'v')).toEqual([
      { value: 'a', count: 2 },
      { value: '__proto__', count: 2 },
      { value: 'A', count: 1 },
      { value: 'a ', count: 1 },
    ]);
  });

  it('keeps the 50 most frequent', () => {
    const cells: string[] = [];
    for (let i = 0; i < 60; i++) for (let k = 0; k <= i % 7; k++) cells.push(`t${i}`);
    const list = distinctValues(col(cells), 'v');
    expect(list).toHaveLength(50);
    // The ten dropped are among the least frequent.
    expect(Math.min(...list.map((e) => e.count))).toBe(2);
    expect(list[0]).toEqual({ value: 't6', count: 7 });
  });

  it('picks the same 50 as ranking every text, however the ties fall around the cut', () => {
    // Many texts of each count, the integers and words of one count interleaved,
    // so the 50th place falls inside a run of ties.
    const cells: string[] = [];
    for (let i = 0; i < 400; i++) {
      const text = i % 3 === 0 ? String((i * 37) % 500) : `w${(i * 53) % 400}`;
      for (let k = 0; k < 1 + (i % 4); k++) cells.push(text);
    }
    const met = [...new Set(cells)];
    const count = (t: string) => cells.filter((c) => c === t).length;
    const asIndex = (t: string) => (/^(0|[1-9]\d*)$/.test(t) ? Number(t) : Infinity);
    const expected = met
      .map((t, order) => ({ t, order }))
      .sort((a, b) => count(b.t) - count(a.t) || asIndex(a.t) - asIndex(b.t) || a.order - b.order)
      .slice(0, 50)
      .map((e) => e.t);
    expect(values(cells)).toEqual(expected);
    expect(values(cells, 7)).toEqual(expected.slice(0, 7));
  });

  it('takes the first column of the name and is empty without one', () => {
    const data: GridData = { columns: ['v', 'v'], rows: [['a', 'b']] };
    expect(distinctValues(data, 'v')).toEqual([{ value: 'a', count: 1 }]);
    expect(distinctValues(data, 'w')).toEqual([]);
  });
});
