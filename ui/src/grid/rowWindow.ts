// WebKit lays out in units of 1/64 px held in 32 bits, so nothing can stand
// past about 33.5 million px: a query result of 800,000 rows of ~40 px was
// taller than that and its last rows could not be scrolled to. The
// compositor's single-precision floats also lose whole pixels well before
// that (2^24 px), so the body is kept below 8 million px, and a taller list
// maps the scroll position onto it proportionally.
export const MAX_BODY_PX = 8_000_000;

export interface RowWindow {
  /** The first drawn row. */
  first: number;
  /** One past the last drawn row. */
  last: number;
  /** Height of the space above the drawn rows. */
  top: number;
  /** Height of the space below them. */
  bottom: number;
}

export interface RowWindowOptions {
  /** Rows drawn beyond each edge of the view. */
  margin: number;
  /** The drawn range moves in steps of this many rows, so a small scroll redraws nothing. */
  step: number;
  bound?: number;
}

/**
 * The rows to draw for a view of `view` px scrolled to `scrollTop`, and the
 * space around them; top + drawn rows + bottom is the body's scroll height.
 *
 * Up to the bound the rows stand at their own place. Past it the body is the
 * bound high and a scroll position s stands for the place s × (total − view) /
 * (bound − view) in the whole list: the drawn rows are moved to where the view
 * is, so the top of the list is at s = 0 and its last row ends at the bound.
 */
export function rowWindow(
  scrollTop: number,
  view: number,
  rowHeight: number,
  count: number,
  { margin, step, bound = MAX_BODY_PX }: RowWindowOptions,
): RowWindow {
  const total = count * rowHeight;
  if (total <= bound) {
    // Never past the end: after a search leaves fewer rows than the old scroll
    // position reaches, the last rows are drawn until the view catches up.
    const first = Math.max(
      0,
      Math.min(Math.floor((scrollTop / rowHeight - margin) / step), Math.floor((count - margin) / step)) * step,
    );
    const last = Math.max(
      first,
      Math.min(count, Math.ceil(((scrollTop + view) / rowHeight + margin) / step) * step),
    );
    return { first, last, top: first * rowHeight, bottom: (count - last) * rowHeight };
  }

  const span = Math.max(1, bound - view);
  const s = Math.min(Math.max(0, scrollTop), span);
  const place = (s * Math.max(0, total - view)) / span;
  // Row r is drawn at s + r × rowHeight − place. Rows wholly outside [0,
  // bound] there are out of view and not drawn; a row that crosses an edge
  // (within one row's height of either end) moves the drawn rows inside.
  const shift = place - s;
  const seen = Math.min(count - 1, Math.floor(place / rowHeight));
  const stepped = Math.floor((place / rowHeight - margin) / step) * step;
  const first = Math.min(seen, Math.max(0, stepped, Math.floor(shift / rowHeight)));
  const stepEnd = Math.ceil(((place + view) / rowHeight + margin) / step) * step;
  const starts = Math.ceil((bound + shift) / rowHeight);
  const last = Math.max(first + 1, Math.min(count, stepEnd, starts));
  const height = (last - first) * rowHeight;
  let top = Math.max(0, first * rowHeight - shift);
  if (top + height > bound) top = Math.max(0, bound - height);
  const bottom = Math.max(0, bound - top - height);
  return { first, last, top, bottom };
}
