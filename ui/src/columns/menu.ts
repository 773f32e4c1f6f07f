// The column menu's position and its closed form. The menu is reckoned 100 px
// high with a 10 px margin; only the bottom edge is guarded, never the right.

export interface ColumnMenuState {
  visible: boolean;
  x: number;
  y: number;
  columnName: string;
}

export const MENU_HEIGHT = 100;
export const MENU_MARGIN = 10;

export function closedColumnMenu(): ColumnMenuState {
  return { visible: false, x: 0, y: 0, columnName: '' };
}

export function columnMenuAt(clientX: number, clientY: number, innerHeight: number, columnName: string): ColumnMenuState {
  let y = clientY;
  if (y + MENU_HEIGHT + MENU_MARGIN > innerHeight) {
    y = Math.max(MENU_MARGIN, innerHeight - MENU_HEIGHT - MENU_MARGIN);
  }
  return { visible: true, x: clientX, y, columnName };
}
