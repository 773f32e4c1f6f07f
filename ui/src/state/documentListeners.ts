// Classes whose own right-click handlers show the page's menus; everywhere
// else the web view's menu is simply kept away.
const OWN_MENU_SELECTOR = '.column-item, .sortable-header';

/**
 * Keeps the web view's own context menu off the page and closes the page's
 * menus on every click that reaches the document. Returns the removal.
 */
export function installDocumentListeners(doc: Document, closeMenus: () => void): () => void {
  const onContextMenu = (event: Event) => {
    const target = event.target;
    const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
    if (element?.closest(OWN_MENU_SELECTOR)) return;
    event.preventDefault();
  };
  const onClick = () => closeMenus();
  doc.addEventListener('contextmenu', onContextMenu);
  doc.addEventListener('click', onClick);
  return () => {
    doc.removeEventListener('contextmenu', onContextMenu);
    doc.removeEventListener('click', onClick);
  };
}
