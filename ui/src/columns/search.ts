// Column search: a case-insensitive substring test. toLowerCase is the
// locale-independent Unicode mapping (toLocaleLowerCase would follow the
// user's locale, turning I into a dotless ı under Turkish).

export interface NamedColumn {
  name: string;
}

export function matchColumns<T extends NamedColumn>(columns: readonly T[], search: string): T[] {
  if (search === '') return columns.slice();
  const needle = search.toLowerCase();
  return columns.filter((c) => c.name.toLowerCase().includes(needle));
}

export function isVisible(visibleColumns: ReadonlyMap<string, boolean> | Record<string, boolean>, name: string): boolean {
  const entry =
    visibleColumns instanceof Map ? visibleColumns.get(name) : (visibleColumns as Record<string, boolean>)[name];
  return entry !== false;
}

export function footerText(visibleCount: number, totalCount: number): string {
  return `${visibleCount} of ${totalCount} columns visible`;
}
