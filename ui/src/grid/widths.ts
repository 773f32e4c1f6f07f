// Column widths of the grid, fixed once per set of held rows: the grid draws
// only the rows and columns in view, so the browser can no longer size a
// column from all its cells, and widths taken from the drawn cells would
// change while the user scrolls.
//
// A text's width is the sum of its characters' advances, each measured once
// per font on a canvas. That ignores kerning and shaping, a pixel or two on a
// long text, and costs one table look-up per character: 10,000 columns of 100
// rows take a few tens of milliseconds, where measuring every cell's text
// whole would take seconds.

/** A cell is at most this wide, its padding included; longer texts end in an ellipsis. */
export const CELL_MAX_WIDTH = 250;
/** 12 px on each side of a cell's text. */
export const CELL_PADDING = 24;

export interface TextWidth {
  /** The text's width in pixels, or any value above `limit` once it passes it. */
  (text: string, limit: number): number;
}

export interface Fonts {
  cell: TextWidth;
  header: TextWidth;
  /** Room kept in every header for the filter mark before the name and the sort mark after it. */
  marks: number;
}

function canvasWidth(font: string): ((text: string) => number) | null {
  if (typeof document === 'undefined') return null;
  let ctx: CanvasRenderingContext2D | null = null;
  try {
    ctx = document.createElement('canvas').getContext('2d');
  } catch {
    ctx = null;
  }
  if (!ctx || typeof ctx.measureText !== 'function') return null;
  const c = ctx;
  c.font = font;
  return (text) => c.measureText(text).width;
}

/** Sums character advances; falls back to a flat advance where nothing can measure (no canvas). */
export function advances(measure: ((text: string) => number) | null, flat: number): TextWidth {
  if (!measure) return (text, limit) => Math.min(text.length * flat, limit + 1);
  const ascii = new Float64Array(128);
  for (let c = 32; c < 127; c++) ascii[c] = measure(String.fromCharCode(c));
  const other = new Map<number, number>();
  return (text, limit) => {
    let w = 0;
    for (let i = 0; i < text.length; i++) {
      let c = text.charCodeAt(i);
      if (c < 128) {
        w += ascii[c];
      } else {
        // A surrogate pair is one character with one advance.
        const pair = c >= 0xd800 && c < 0xdc00 && i + 1 < text.length;
        if (pair) c = text.codePointAt(i)!;
        let a = other.get(c);
        if (a === undefined) {
          a = measure(String.fromCodePoint(c));
          other.set(c, a);
        }
        w += a;
        if (pair) i++;
      }
      if (w > limit) return w;
    }
    return w;
  };
}

const fontsByFamily = new Map<string, Fonts>();

/** The grid's fonts (13 px, headers weight 600) in the page's font family. */
export function gridFonts(family: string): Fonts {
  let fonts = fontsByFamily.get(family);
  if (!fonts) {
    const filterMark = canvasWidth(`8px ${family}`);
    const sortMark = canvasWidth(`10px ${family}`);
    fonts = {
      cell: advances(canvasWidth(`13px ${family}`), 7.5),
      header: advances(canvasWidth(`600 13px ${family}`), 8),
      marks: Math.ceil((filterMark?.('▼') ?? 8) + 4 + (sortMark?.(' ▲') ?? 10) + 4),
    };
    fontsByFamily.set(family, fonts);
  }
  return fonts;
}

/**
 * One width per column: its header with room for both marks, or its widest
 * cell up to `CELL_MAX_WIDTH`, whichever is wider. A header is never cut, as
 * a table sized by its content never cuts one either.
 */
export function columnWidths(
  columns: readonly string[],
  rows: readonly (readonly unknown[])[],
  fonts: Fonts,
): Float64Array {
  const widths = new Float64Array(columns.length);
  const limit = CELL_MAX_WIDTH - CELL_PADDING;
  for (let j = 0; j < columns.length; j++) {
    let widest = 0;
    for (let r = 0; r < rows.length && widest <= limit; r++) {
      const v = rows[r][j];
      const text = typeof v === 'string' ? v : v == null ? '' : String(v);
      if (text.length === 0) continue;
      const w = fonts.cell(text, limit);
      if (w > widest) widest = w;
    }
    // A pixel over the text, so a rounding in layout never turns it into an ellipsis.
    const cells = Math.min(CELL_MAX_WIDTH, Math.ceil(widest) + 1 + CELL_PADDING);
    const header = Math.ceil(fonts.header(String(columns[j]), Infinity)) + 1 + CELL_PADDING + fonts.marks;
    widths[j] = Math.max(cells, header);
  }
  return widths;
}

const widthsByRows = new WeakMap<object, { columns: readonly string[]; fonts: Fonts; widths: Float64Array }>();

/**
 * `columnWidths`, kept per set of rows: the grid is built anew when it comes
 * back (after every column was hidden, say) and need not measure again.
 */
export function heldColumnWidths(
  columns: readonly string[],
  rows: readonly (readonly unknown[])[],
  fonts: Fonts,
): Float64Array {
  const kept = widthsByRows.get(rows);
  if (kept && kept.columns === columns && kept.fonts === fonts) return kept.widths;
  const widths = columnWidths(columns, rows, fonts);
  widthsByRows.set(rows, { columns, fonts, widths });
  return widths;
}

/** Start of each column and, last, the whole width: `offsets[i]` is where column i begins. */
export function columnOffsets(widths: ArrayLike<number>): Float64Array {
  const offsets = new Float64Array(widths.length + 1);
  for (let i = 0; i < widths.length; i++) offsets[i + 1] = offsets[i] + widths[i];
  return offsets;
}

/** The last column that begins at or before x (0 when x is before the first). */
export function columnAt(offsets: Float64Array, x: number): number {
  let lo = 0;
  let hi = offsets.length - 2;
  if (hi < 0) return 0;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (offsets[mid] <= x) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}
