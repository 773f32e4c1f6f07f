// The popup is placed from the text alone: one line per line break and a
// fixed advance per character. Scrolling and wrapping are not counted.

export const CHAR_WIDTH = 7.8;
export const POPUP_RESERVED_WIDTH = 280;

export interface EditorMetrics {
  rectTop: number;
  rectLeft: number;
  lineHeight: number;
  paddingTop: number;
  paddingLeft: number;
}

function integerPart(css: string): number {
  const n = Math.trunc(parseFloat(css));
  return Number.isFinite(n) ? n : 0;
}

// The style sheet leaves line-height at "normal", which parses to nothing;
// the font size then stands in, times 1.5.
export function lineHeightOf(lineHeight: string, fontSize: string): number {
  const lh = Math.trunc(parseFloat(lineHeight));
  if (Number.isFinite(lh) && lh !== 0) return lh;
  return integerPart(fontSize) * 1.5;
}

export function metricsOf(rect: { top: number; left: number }, style: {
  lineHeight: string;
  fontSize: string;
  paddingTop: string;
  paddingLeft: string;
}): EditorMetrics {
  return {
    rectTop: rect.top,
    rectLeft: rect.left,
    lineHeight: lineHeightOf(style.lineHeight, style.fontSize),
    paddingTop: integerPart(style.paddingTop),
    paddingLeft: integerPart(style.paddingLeft),
  };
}

export function popupPosition(m: EditorMetrics, text: string, caret: number): { top: number; left: number } {
  const before = text.slice(0, caret);
  const lastBreak = before.lastIndexOf('\n');
  let lineIndex = 0;
  for (let i = before.indexOf('\n'); i !== -1; i = before.indexOf('\n', i + 1)) lineIndex++;
  const column = before.length - (lastBreak + 1);
  return {
    top: m.rectTop + m.paddingTop + (lineIndex + 1) * m.lineHeight + 2,
    left: m.rectLeft + m.paddingLeft + column * CHAR_WIDTH,
  };
}

// Worked out at each drawing, against the window's width at that moment.
export function drawnLeft(left: number, innerWidth: number): number {
  return Math.min(left, innerWidth - POPUP_RESERVED_WIDTH);
}
