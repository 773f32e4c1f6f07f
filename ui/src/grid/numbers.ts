// The two ways a cell text reads as a number: the comparison filters read a
// leading number and ignore what follows; the sort wants the whole text to be
// one. Both keep the numeral's text so that two numbers a double cannot tell
// apart (integers beyond 2^53, long decimals) still compare exactly.

// Unicode White_Space, spelled out: String.prototype.trim differs from it
// (it strips U+FEFF and keeps U+0085).
const WS = '\\t\\n\\v\\f\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000';
const NUMERAL = '[+-]?(?:Infinity|(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)';

const PREFIX = new RegExp(`^[${WS}]*(${NUMERAL})`);
const WHOLE = new RegExp(`^[${WS}]*(${NUMERAL}|0[xX][0-9a-fA-F]+|0[oO][0-7]+|0[bB][01]+)[${WS}]*$`);
const BLANK = new RegExp(`^[${WS}]*$`);
const LEADING_INTEGER = new RegExp(`^[${WS}]*([+-]?\\d+)`);

/** Exact value: sign × 0.digits × 10^exp, digits without leading or trailing zeros. */
interface Exact {
  sign: -1 | 0 | 1;
  infinite: boolean;
  digits: string;
  exp: bigint;
}

export interface Num {
  readonly value: number;
  /** The numeral as written (sign included), or a radix literal. */
  readonly text: string;
  exact?: Exact;
}

function num(text: string): Num {
  return { value: Number(text), text };
}

/** Leading number of a text, or null: "12 kg" is 12, "0x1F" is 0, "NULL" is none. */
export function prefixNumber(text: string): Num | null {
  const m = PREFIX.exec(text);
  return m ? num(m[1]) : null;
}

/** The whole text as one number, or null; a blank text is 0. */
export function wholeNumber(text: string): Num | null {
  const m = WHOLE.exec(text);
  if (m) return num(m[1]);
  return BLANK.test(text) ? ZERO : null;
}

const ZERO: Num = { value: 0, text: '0' };

/** Leading whole number of a typed page number: "3abc" is 3, "2.9" is 2. */
export function leadingInteger(text: string): number | null {
  const m = LEADING_INTEGER.exec(text);
  return m ? Number(m[1]) : null;
}

function exactOf(n: Num): Exact {
  if (n.exact) return n.exact;
  let t = n.text;
  let sign: -1 | 1 = 1;
  if (t[0] === '+' || t[0] === '-') {
    if (t[0] === '-') sign = -1;
    t = t.slice(1);
  }
  let e: Exact;
  if (t === 'Infinity') {
    e = { sign, infinite: true, digits: '', exp: 0n };
  } else if (t.length > 1 && t[0] === '0' && /[xXoObB]/.test(t[1])) {
    e = fromDigits(sign, BigInt(t).toString(), '', 0n);
  } else {
    const m = /^(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/.exec(t)!;
    e = fromDigits(sign, m[1], m[2] ?? '', m[3] ? BigInt(m[3]) : 0n);
  }
  n.exact = e;
  return e;
}

function fromDigits(sign: -1 | 1, int: string, frac: string, exp: bigint): Exact {
  const all = int + frac;
  let lead = 0;
  while (lead < all.length && all[lead] === '0') lead++;
  const digits = all.slice(lead).replace(/0+$/, '');
  if (digits === '') return { sign: 0, infinite: false, digits: '', exp: 0n };
  return { sign, infinite: false, digits, exp: exp + BigInt(int.length - lead) };
}

function compareExact(a: Exact, b: Exact): number {
  if (a.sign !== b.sign) return a.sign < b.sign ? -1 : 1;
  if (a.sign === 0) return 0;
  let m: number;
  if (a.infinite || b.infinite) m = a.infinite === b.infinite ? 0 : a.infinite ? 1 : -1;
  else if (a.exp !== b.exp) m = a.exp < b.exp ? -1 : 1;
  else m = a.digits === b.digits ? 0 : a.digits < b.digits ? -1 : 1;
  return m * a.sign;
}

/** -1, 0 or 1. Doubles decide unless they tie; then the written numerals do. */
export function compareNumbers(a: Num, b: Num): number {
  if (a.value < b.value) return -1;
  if (a.value > b.value) return 1;
  if (a.text === b.text) return 0;
  return compareExact(exactOf(a), exactOf(b));
}
