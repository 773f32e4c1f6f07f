import type { ColumnFilter, HeaderMenuState, ValueOperator } from './types';

export type MenuView = 'closed' | 'main' | 'valuePanel' | 'valueList';

export function closedHeaderMenu(): HeaderMenuState {
  return {
    visible: false,
    x: 0,
    y: 0,
    columnName: '',
    showFilterInput: null,
    filterInputValue: '',
    showDistinctValues: false,
  };
}

export function openedHeaderMenu(x: number, y: number, columnName: string): HeaderMenuState {
  return { ...closedHeaderMenu(), visible: true, x, y, columnName };
}

export function menuView(menu: HeaderMenuState): MenuView {
  if (!menu.visible) return 'closed';
  if (menu.showFilterInput !== null) return 'valuePanel';
  if (menu.showDistinctValues) return 'valueList';
  return 'main';
}

export function showValuePanel(menu: HeaderMenuState, operator: ValueOperator): HeaderMenuState {
  return { ...menu, showFilterInput: operator, filterInputValue: '', showDistinctValues: false };
}

export function showValueList(menu: HeaderMenuState): HeaderMenuState {
  return { ...menu, showFilterInput: null, filterInputValue: '', showDistinctValues: true };
}

/** "Back" from either panel: the typed value is dropped. */
export function backToMain(menu: HeaderMenuState): HeaderMenuState {
  return { ...menu, showFilterInput: null, filterInputValue: '', showDistinctValues: false };
}

/** The filter that "Apply" or Enter adds, or null for a blank value. */
export function filterFromInput(menu: HeaderMenuState): ColumnFilter | null {
  const value = menu.filterInputValue.trim();
  if (menu.showFilterInput === null || value === '') return null;
  return { column: menu.columnName, operator: menu.showFilterInput, value };
}

export const VALUE_ENTRIES: readonly { operator: ValueOperator; icon: string; text: string; label: string }[] = [
  { operator: 'equals', icon: '=', text: 'Filter: Equal to...', label: 'Equal to:' },
  { operator: 'not_equals', icon: '≠', text: 'Filter: Not equal to...', label: 'Not equal to:' },
  { operator: 'contains', icon: '⊃', text: 'Filter: Contains...', label: 'Contains:' },
  { operator: 'greater_than', icon: '>', text: 'Filter: Greater than...', label: 'Greater than:' },
  { operator: 'less_than', icon: '<', text: 'Filter: Less than...', label: 'Less than:' },
];

export function panelLabel(operator: ValueOperator): string {
  return VALUE_ENTRIES.find((e) => e.operator === operator)!.label;
}
