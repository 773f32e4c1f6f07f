// The one door to native code. The window shell defines `window.lumvale.invoke`
// only in our own top frame; it resolves with the command's JSON reply and
// rejects with the error exactly as the backend sent it (a plain string).

export type Invoke = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

declare global {
  interface Window {
    lumvale?: { invoke: Invoke };
  }
}

export const invoke: Invoke = (cmd, args = {}) => {
  const native = window.lumvale;
  if (!native) return Promise.reject(`bridge unavailable for ${cmd}`);
  return native.invoke(cmd, args);
};

// The shell's own services that the page uses.
export const shell = {
  openParquetDialog: () =>
    invoke('plugin:dialog|open', {
      multiple: false,
      directory: false,
      filters: [{ name: 'Parquet', extensions: ['parquet'] }],
    }) as Promise<string | null>,
  fileSize: (path: string) =>
    (invoke('plugin:fs|stat', { path }) as Promise<{ size: number }>).then((m) => m.size),
  maximize: () => invoke('plugin:window|maximize', {}) as Promise<null>,
};
