// Typographic quotes arrive from pasted prose and from desktop auto-correction;
// SQL only understands the straight ones. Each replacement is one UTF-16 unit
// for one, so positions in the text stay valid.
const STRAIGHT: Record<string, string> = {
  '\u00AB': '"',
  '\u00BB': '"',
  '\u201C': '"',
  '\u201D': '"',
  '\u201E': '"',
  '\u2018': "'",
  '\u2019': "'",
  '\u201A': "'",
};

const SMART_QUOTES = /[\u00AB\u00BB\u201C\u201D\u201E\u2018\u2019\u201A]/g;

export function replaceSmartQuotes(text: string): string {
  return text.replace(SMART_QUOTES, (ch) => STRAIGHT[ch]);
}
