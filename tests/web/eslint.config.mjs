// eslint for the page's JavaScript, run from the project's top folder (tests/web/CMakeLists.txt):
//   node tests/web/node_modules/eslint/bin/eslint.js -c tests/web/eslint.config.mjs
// The page's scripts share one scope, so each names what it takes from the others; the program's
// imports are emscripten's library files, ES5 with emscripten's own names; the tests are node's
// modules, whose callbacks run in the page.
import js from '@eslint/js';
import globals from 'globals';

const LAYOUT = {
  'max-len': ['error', {code: 100, ignoreUrls: true, ignoreRegExpLiterals: true}],
  'eqeqeq': 'error',
  'no-var': 'error',
  'prefer-const': 'error',
};

export default [
  {
    files: ['src/web/*_web.js'],
    ...js.configs.recommended,
    languageOptions: {ecmaVersion: 2022, sourceType: 'script', globals: globals.browser},
    rules: {...js.configs.recommended.rules, ...LAYOUT, 'strict': ['error', 'global']},
  },
  {
    files: ['src/services/*/*_web.js'],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 5,
      sourceType: 'script',
      globals: {
        mergeInto: 'readonly',
        LibraryManager: 'readonly',
        Module: 'readonly',
        Asyncify: 'readonly',
        HEAP32: 'readonly',
        HEAPU8: 'readonly',
        HEAPU32: 'readonly',
      },
    },
    rules: {...js.configs.recommended.rules, ...LAYOUT, 'no-var': 'off'},
  },
  {
    files: ['tests/web/**/*.mjs'],
    ignores: ['tests/web/node_modules/**'],
    ...js.configs.recommended,
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: {...globals.node, ...globals.browser},
    },
    rules: {...js.configs.recommended.rules, ...LAYOUT},
  },
];
