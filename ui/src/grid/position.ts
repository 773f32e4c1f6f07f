// The menu is reckoned 240 px wide with an 8 px margin to the window's edge.
const MENU_SPACE = 248;
const EDGE_MARGIN = 8;

export interface MenuPosition {
  left: number;
  top: number | null;
  bottom: number | null;
  maxHeight: number;
}

/** Where the header menu opens for a right-click at (x, y) in a viewport of width × height. */
export function menuPosition(x: number, y: number, width: number, height: number): MenuPosition {
  const left = Math.min(x, width - MENU_SPACE);
  if (y > 0.6 * height) {
    // Low in the window: open upward, the bottom edge at the pointer.
    return { left, top: null, bottom: height - y, maxHeight: y - EDGE_MARGIN };
  }
  return { left, top: y, bottom: null, maxHeight: height - y - EDGE_MARGIN };
}

export function menuStyle(p: MenuPosition): string {
  const vertical = p.top !== null ? `top: ${p.top}px` : `bottom: ${p.bottom}px`;
  return `left: ${p.left}px; ${vertical}; max-height: ${p.maxHeight}px`;
}
