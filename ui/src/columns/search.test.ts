import { describe, expect, it } from 'vitest';
import { footerText, isVisible, matchColumns } from './search';

const cols = ['id', 'user_id', 'Id', 'name', 'first name', 'İstanbul', 'ÆRØ'].map((name) => ({ name, data_type: 'VARCHAR' }));
const names = (search: string) => matchColumns(cols, search).map((c) => c.name);

describe('column search', () => {
  it.each([
    ['', ['id', 'user_id', 'Id', 'name', 'first name', 'İstanbul', 'ÆRØ']],
    ['ID', ['id', 'user_id', 'Id']],
    ['id', ['id', 'user_id', 'Id']],
    // Not trimmed: a trailing blank only matches names that hold one.
    ['first ', ['first name']],
    ['name ', []],
    [' ', ['first name']],
    ['ærø', ['ÆRØ']],
    ['xyz', []],
  ])('%j', (search, expected) => {
    expect(names(search)).toEqual(expected);
  });

  it('lower-cases the same way whatever the locale', () => {
    // Locale-independent mapping: İ becomes i followed by a combining dot.
    expect(names('i\u0307stanbul')).toEqual(['İstanbul']);
  });
});

describe('visibility', () => {
  it.each([
    [{ a: true }, 'a', true],
    [{ a: false }, 'a', false],
    [{}, 'a', true],
    [new Map([['a', false]]), 'a', false],
    [new Map<string, boolean>(), 'a', true],
  ])('%o %s', (map, name, expected) => {
    expect(isVisible(map, name)).toBe(expected);
  });
});

it('writes the footer without digit grouping', () => {
  expect(footerText(1234, 5678)).toBe('1234 of 5678 columns visible');
});
