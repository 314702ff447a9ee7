// The page's own words follow the browser's language: Japanese for a
// Japanese browser, English for every other. (The game's words follow the
// player's settings file first: start.js.)
export const pageLanguage = /^ja\b/i.test(navigator.language || '') ? 'ja' : 'en';

export function say(english, japanese) {
  return pageLanguage === 'ja' ? japanese : english;
}

// A message of the browser's or the game's as a clause of the page's own
// sentence: its own full stop goes.
export function clause(text) {
  return String(text).replace(/[.。\s]+$/, '');
}

// The markup is written in English; a Japanese browser gets these instead.
const japanese = {
  '#play': 'プレイ',
  '#loading-text': '読み込み中…',
  '#play-hint': 'またはキーを押してください',
  '#today': '今日の海',
  '#watch-pick': '記録を見る',
  '#start small': '矢印キーで移動、Z で決定、W でえさ、Q で網、Escape でタイトルへ。' +
    'タッチ画面では、画面の横のボタンで歩く・えさ・網・戻る。メニューはタップで選びます。',
  '#ended p:not(.storage-note):not(.settings-note)': 'ゲームは終わりました。遊んでくれてありがとう。',
  '#again': 'もう一度',
  '#play-sea': 'この海で自分で遊ぶ',
  '#watched-play': 'プレイ',
  '#damaged-play': 'プレイ',
  '#share': 'このラウンドを共有',
  '#download': '記録をダウンロード',
  '#fullscreen': '全画面',
  '#board-open': '今日のボード',
  '#board-put': '今日のボードに載せる',
  '#board-name-label': 'ボードでの名前',
  '#board-send': '送る',
  '#board-close': '戻る',
  '.storage-note': 'このブラウザーのウィンドウはページのために何も保存しません（プライベート' +
    'ウィンドウかもしれません）。ページを閉じるか再読み込みすると、ハイスコアは消えます。'
};

export function translatePage() {
  if (pageLanguage !== 'ja') return;
  document.documentElement.lang = 'ja';
  Object.keys(japanese).forEach(function (selector) {
    document.querySelectorAll(selector).forEach(function (element) {
      element.textContent = japanese[selector];
    });
  });
  const gear = document.getElementById('options');
  gear.title = 'オプション (F1)';
  gear.setAttribute('aria-label', 'オプション');
}
