// A page driven over classic WebDriver (webdriverio's session), with the part of puppeteer's
// Page that the tests use, so that they read the same in every engine: evaluate, $eval,
// $$eval, $, waitForFunction, waitForSelector, click, focus and keyboard. A function handed
// to the page is sent as its source, called with the arguments given (the page's policy
// forbids eval, so it is never rebuilt from a string inside the page).
import {TIMEOUT} from './engine_common.mjs';

// Puppeteer's names of keys, as WebDriver's key codes.
const KEYS = {
  Enter: '\uE007', Tab: '\uE004', Backspace: '\uE003', Escape: '\uE00C', Shift: '\uE008',
  Control: '\uE009', Alt: '\uE00A', Meta: '\uE03D', ArrowLeft: '\uE012', ArrowUp: '\uE013',
  ArrowRight: '\uE014', ArrowDown: '\uE015', Home: '\uE011', End: '\uE010', PageUp: '\uE00E',
  PageDown: '\uE00F', Insert: '\uE016', Delete: '\uE017', NumpadAdd: '\uE025',
  NumpadSubtract: '\uE027', Numpad0: '\uE01A',
};
for (let n = 1; n <= 12; ++n) KEYS[`F${n}`] = String.fromCharCode(0xE030 + n);

function keyCode(key) {
  if (KEYS[key]) return KEYS[key];
  if ([...key].length === 1) return key;
  throw new Error(`WebDriver has no key ${key}`);
}

const call = (fn, prefix = '') => `return (${fn}).apply(null, ${prefix}arguments);`;

class ElementHandle {
  constructor(page, element) {
    this.page = page;
    this.element = element;
  }

  evaluate(fn, ...args) {
    return this.page.driver.execute(call(fn), this.element, ...args);
  }

  // Paths on this machine, which the driver sets as the input's files.
  async uploadFile(...paths) {
    await this.element.addValue(paths.join('\n'));
  }

  async click() {
    await this.element.click();
  }

  // A touch at the element's middle.
  async tap() {
    const {x, y} = await this.evaluate((element) => {
      const box = element.getBoundingClientRect();
      return {x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2)};
    });
    await this.page.driver.performActions([{
      type: 'pointer',
      id: 'finger',
      parameters: {pointerType: 'touch'},
      actions: [
        {type: 'pointerMove', x, y, origin: 'viewport'},
        {type: 'pointerDown', button: 0},
        {type: 'pointerUp', button: 0},
      ],
    }]);
  }
}

export class WebDriverPage {
  constructor(driver) {
    this.driver = driver;
    this.keyboard = {
      down: (key) => this.keys([{type: 'keyDown', value: keyCode(key)}]),
      up: (key) => this.keys([{type: 'keyUp', value: keyCode(key)}]),
      press: (key) => this.keys([
        {type: 'keyDown', value: keyCode(key)}, {type: 'keyUp', value: keyCode(key)}]),
      type: (text) => this.keys([...text].flatMap(
          (key) => [{type: 'keyDown', value: key}, {type: 'keyUp', value: key}])),
    };
  }

  // Keys that stay down between calls stay down: the driver keeps the keyboard's state.
  keys(actions) {
    return this.driver.performActions([{type: 'key', id: 'keyboard', actions}]);
  }

  evaluate(fn, ...args) {
    return this.driver.execute(call(fn), ...args);
  }

  $eval(selector, fn, ...args) {
    return this.driver.execute(
        `const element = document.querySelector(arguments[0]);
         if (!element) throw new Error('no element matches ' + arguments[0]);
         return (${fn}).apply(null, [element, ...Array.from(arguments).slice(1)]);`,
        selector, ...args);
  }

  $$eval(selector, fn, ...args) {
    return this.driver.execute(
        `const elements = Array.from(document.querySelectorAll(arguments[0]));
         return (${fn}).apply(null, [elements, ...Array.from(arguments).slice(1)]);`,
        selector, ...args);
  }

  async $(selector) {
    const element = await this.driver.$(selector);
    return (await element.isExisting()) ? new ElementHandle(this, element) : null;
  }

  // Polls for the function's true value; a time-out of its own is the last guard only.
  async waitForFunction(fn, options, ...args) {
    const timeout = options?.timeout ?? TIMEOUT;
    const end = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) return value;
      if (Date.now() > end) throw new Error(`waiting for ${fn} took longer than ${timeout} ms`);
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
  }

  async waitForSelector(selector, {visible = false} = {}) {
    await this.waitForFunction((wanted, shown) => {
      const element = document.querySelector(wanted);
      return element !== null && (!shown || element.getClientRects().length > 0);
    }, {}, selector, visible);
    return this.$(selector);
  }

  async click(selector) {
    const handle = await this.$(selector);
    if (!handle) throw new Error(`no element matches ${selector}`);
    await handle.click();
  }

  async focus(selector) {
    await this.$eval(selector, (element) => element.focus());
  }
}
