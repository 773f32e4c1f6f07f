import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import LetterLoader from './LetterLoader.svelte';
import InlineLetterLoader from './InlineLetterLoader.svelte';
import FileSelectButton from './FileSelectButton.svelte';

let target: HTMLElement;
const mounted: Record<string, unknown>[] = [];

beforeEach(() => {
  target = document.createElement('div');
  document.body.append(target);
});
afterEach(() => {
  for (const m of mounted.splice(0)) unmount(m);
  target.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function show<P extends Record<string, unknown>>(component: unknown, props: P) {
  const m = mount(component as never, { target, props: props as never }) as Record<string, unknown>;
  mounted.push(m);
  flushSync();
  return m;
}

describe('letter loaders', () => {
  it.each([
    ['LetterLoader', LetterLoader, '.loader-letter', 200],
    ['InlineLetterLoader', InlineLetterLoader, '.loader-inline', 150],
  ])('%s spells PARQUET and wraps', async (_name, component, selector, interval) => {
    vi.useFakeTimers();
    show(component, {});
    const letter = () => target.querySelector(selector)!.textContent;
    const seen: string[] = [letter()!];
    for (let i = 0; i < 8; i++) {
      await vi.advanceTimersByTimeAsync(interval);
      seen.push(letter()!);
    }
    expect(seen.join('')).toBe('PARQUETPA');
  });

  it('stops its timer when removed and starts again at P', async () => {
    vi.useFakeTimers();
    const first = show(LetterLoader, {});
    await vi.advanceTimersByTimeAsync(600);
    expect(target.querySelector('.loader-letter')!.textContent).toBe('Q');
    unmount(first);
    mounted.splice(mounted.indexOf(first), 1);
    expect(vi.getTimerCount()).toBe(0);
    show(LetterLoader, { overlay: true, text: 'Loading data...' });
    expect(target.querySelector('.loader-letter')!.textContent).toBe('P');
  });

  it.each([
    [{}, 'loader-container', 'loader-box loader-medium', null],
    [{ size: 'large', overlay: true, text: 'Calculating statistics...' }, 'loader-container loader-overlay', 'loader-box loader-large', 'Calculating statistics...'],
  ])('%j draws its box and text', (props, container, box, text) => {
    show(LetterLoader, props);
    const root = target.firstElementChild as HTMLElement;
    expect(root.className.trim()).toBe(container);
    expect(root.querySelector('.loader-box')!.className.trim()).toBe(box);
    expect(root.querySelector('.loader-text')?.textContent ?? null).toBe(text);
  });
});

describe('FileSelectButton', () => {
  async function click(openDialog: () => Promise<unknown>, loading = false) {
    const onFileSelect = vi.fn();
    show(FileSelectButton, { onFileSelect, loading, openDialog });
    target.querySelector('button')!.click();
    await new Promise((r) => setTimeout(r, 0));
    return onFileSelect;
  }

  it('hands the picked path on', async () => {
    const picked = await click(async () => '/data/x.parquet');
    expect(picked).toHaveBeenCalledExactlyOnceWith('/data/x.parquet');
  });

  it.each([null, '', undefined, ['/a.parquet']])('does nothing for the answer %j', async (answer) => {
    const picked = await click(async () => answer);
    expect(picked).not.toHaveBeenCalled();
  });

  it('logs a failing dialog and does nothing else', async () => {
    const err = vi.spyOn(console, 'error').mockImplementation(() => {});
    const picked = await click(async () => {
      throw 'no portal';
    });
    expect(picked).not.toHaveBeenCalled();
    expect(err).toHaveBeenCalledWith('Error selecting file:', 'no portal');
  });

  it.each([
    [false, 'Select Parquet File'],
    [true, 'Loading...'],
  ])('loading=%s reads %s', (loading, label) => {
    show(FileSelectButton, { onFileSelect: vi.fn(), loading, openDialog: vi.fn() });
    const button = target.querySelector('button')!;
    expect(button.disabled).toBe(loading);
    expect(button.className).toBe('btn btn-secondary');
    expect([...button.querySelectorAll('span')].map((s) => s.textContent)).toEqual(['📁', label]);
  });
});
