import { describe, expect, it } from 'vitest';
import {
  backToMain,
  closedHeaderMenu,
  filterFromInput,
  menuView,
  openedHeaderMenu,
  showValueList,
  showValuePanel,
} from './headerMenu';
import type { HeaderMenuState } from './types';

type Step = (m: HeaderMenuState) => HeaderMenuState;
const type = (text: string): Step => (m) => ({ ...m, filterInputValue: text });

describe('header menu states', () => {
  const open = openedHeaderMenu(30, 40, 'price');

  it.each<[string, Step[], string]>([
    ['a right-click opens the main list', [], 'main'],
    ['a value entry opens the panel', [(m) => showValuePanel(m, 'contains')], 'valuePanel'],
    ['"Select Values..." opens the list', [showValueList], 'valueList'],
    ['Back from the panel', [(m) => showValuePanel(m, 'equals'), type('x'), backToMain], 'main'],
    ['Back from the list', [showValueList, backToMain], 'main'],
    ['closing from the panel', [(m) => showValuePanel(m, 'equals'), () => closedHeaderMenu()], 'closed'],
  ])('%s', (_, steps, view) => {
    const end = steps.reduce((m, step) => step(m), open);
    expect(menuView(end)).toBe(view);
    // The two panels are never shown together.
    expect(end.showFilterInput !== null && end.showDistinctValues).toBe(false);
  });

  it('opens afresh on another right-click, dropping a typed value', () => {
    const typing = type('abc')(showValuePanel(open, 'less_than'));
    expect(openedHeaderMenu(5, 6, 'qty')).toEqual({ ...closedHeaderMenu(), visible: true, x: 5, y: 6, columnName: 'qty' });
    expect(backToMain(typing).filterInputValue).toBe('');
  });

  it('closes to the initial record', () => {
    expect(closedHeaderMenu()).toEqual({
      visible: false,
      x: 0,
      y: 0,
      columnName: '',
      showFilterInput: null,
      filterInputValue: '',
      showDistinctValues: false,
    });
  });
});

describe('filterFromInput', () => {
  const panel = (text: string) => type(text)(showValuePanel(openedHeaderMenu(0, 0, 'name'), 'equals'));

  it.each([
    ['  Bob  ', { column: 'name', operator: 'equals', value: 'Bob' }],
    ['a b', { column: 'name', operator: 'equals', value: 'a b' }],
    ['   ', null],
    ['', null],
  ])('%j gives %j', (text, expected) => {
    expect(filterFromInput(panel(text))).toEqual(expected);
  });

  it('gives nothing without a panel', () => {
    expect(filterFromInput(type('x')(openedHeaderMenu(0, 0, 'name')))).toBeNull();
  });
});
