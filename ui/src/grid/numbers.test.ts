import { describe, expect, it } from 'vitest';
import { compareNumbers, leadingInteger, prefixNumber, wholeNumber } from './numbers';

const value = (n: { value: number } | null) => (n === null ? null : n.value);

describe('prefixNumber', () => {
  it.each([
    ['12 kg', 12],
    ['3.5.1', 3.5],
    ['1e3x', 1000],
    ['1,234', 1],
    ['0x1F', 0],
    ['  \t\n 7', 7],
    ['\u00a0\u3000-2', -2],
    ['+4', 4],
    ['-.5', -0.5],
    ['5.', 5],
    ['1e', 1],
    ['1e+', 1],
    ['2E-2', 0.02],
    ['Infinity and more', Infinity],
    ['-Infinity', -Infinity],
    ['', null],
    ['NULL', null],
    ['.', null],
    ['-', null],
    ['abc 12', null],
    ['infinity', null],
    ['NaN', null],
    ['\u0665', null], // Arabic-Indic digit five: not a decimal numeral here
  ])('%j reads as %s', (text, expected) => {
    expect(value(prefixNumber(text))).toBe(expected);
  });
});

describe('wholeNumber', () => {
  it.each([
    ['', 0],
    ['   ', 0],
    [' 42 ', 42],
    ['0x1F', 31],
    ['0X1f', 31],
    ['0o17', 15],
    ['0b101', 5],
    ['-1.5e2', -150],
    ['+Infinity', Infinity],
    ['.5', 0.5],
    ['12 kg', null],
    ['1,234', null],
    ['-0x1F', null],
    ['0x', null],
    ['0b2', null],
    ['NULL', null],
    ['1e', null],
    ['--1', null],
  ])('%j reads as %s', (text, expected) => {
    expect(value(wholeNumber(text))).toBe(expected);
  });
});

describe('compareNumbers', () => {
  const cmp = (a: string, b: string) => compareNumbers(wholeNumber(a)!, wholeNumber(b)!);

  it.each([
    ['9', '10', -1],
    ['100', '10', 1],
    ['-0', '0', 0],
    ['1.0', '1', 0],
    ['1e2', '100', 0],
    ['0x10', '16', 0],
    // Beyond 2^53 the doubles tie; the written integers do not.
    ['9007199254740993', '9007199254740992', 1],
    ['-9007199254740993', '-9007199254740992', -1],
    ['18446744073709551615', '18446744073709551614', 1],
    ['0xFFFFFFFFFFFFFFFFF', '0xFFFFFFFFFFFFFFFFE', 1],
    ['0.1', '0.10000000000000001', -1],
    ['1e400', 'Infinity', -1],
    ['-Infinity', '-1e400', -1],
    ['1e-400', '0', 1],
    ['-1e-400', '0', -1],
  ])('%s against %s is %i', (a, b, expected) => {
    expect(cmp(a, b)).toBe(expected);
    expect(cmp(b, a)).toBe(-expected || 0);
  });
});

describe('leadingInteger', () => {
  it.each([
    ['3abc', 3],
    ['2.9', 2],
    ['  12', 12],
    ['+5', 5],
    ['-1', -1],
    ['abc', null],
    ['', null],
    ['- 1', null],
  ])('%j gives %s', (text, expected) => {
    expect(leadingInteger(text)).toBe(expected);
  });
});
