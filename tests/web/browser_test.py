#!/usr/bin/python3
"""The page in Debian's chromium, driven through chromium-driver.

    browser_test.py SITE_DIR [unittest options]

Serves SITE_DIR on the loopback address and plays the game there as a player
would: the first frame, the title's pace, Z opening the menu (on a US and a
French layout), a second tab refused, and a game's table and replay kept
across closing and reopening the browser on the same profile.
"""
import base64
import functools
import http.server
import io
import os
import shutil
import sys
import tempfile
import threading
import time
import unittest

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

SITE = None
URL = None
SAVE = '/home/web_user/.local/share/lun-tavo'
PICTURE = (640, 480)
# Inside the title menu's dark panel, left of its words.
MENU_PATCH = (182, 170, 212, 330)


def serve(site):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=site))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def browser(profile):
    o = Options()
    o.binary_location = '/usr/bin/chromium'
    for arg in ('--headless=new', '--no-sandbox', '--window-size=1024,800', '--user-data-dir=' + profile,
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'):
        o.add_argument(arg)
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=o)


def wait_for(what, check, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError('%s: not within %d s' % (what, seconds))


def frames(d):
    return d.execute_script('return window.Module && Module.ltFrames || 0')


def patch_mean(d, box):
    """The mean colour of `box` (picture coordinates) as the page shows it."""
    shot = Image.open(io.BytesIO(d.get_screenshot_as_png())).convert('RGB')
    r = d.execute_script('var r = Module.canvas.getBoundingClientRect();'
                         'return [r.left, r.top, r.width, r.height, window.devicePixelRatio];')
    sx, sy = r[2] * r[4] / PICTURE[0], r[3] * r[4] / PICTURE[1]
    x1, y1, x2, y2 = (int(r[0] * r[4] + box[0] * sx), int(r[1] * r[4] + box[1] * sy),
                      int(r[0] * r[4] + box[2] * sx), int(r[1] * r[4] + box[3] * sy))
    px = list(shot.crop((x1, y1, x2, y2)).getdata())
    return [sum(p[i] for p in px) / len(px) for i in range(3)]


def menu_open(d):
    # The night sky behind the title is blue; the menu's panel is nearly black.
    return patch_mean(d, MENU_PATCH)[2] < 40


def key(d, code, label, key_code):
    """One press of the key at `code`'s place, printed `label` on the layout."""
    for kind in ('keyDown', 'keyUp'):
        d.execute_cdp_cmd('Input.dispatchKeyEvent', {
            'type': kind, 'code': code, 'key': label, 'text': label if kind == 'keyDown' else '',
            'windowsVirtualKeyCode': key_code, 'nativeVirtualKeyCode': key_code})
        time.sleep(0.15)


def press(d, letter):
    # Held across a few frame steps, as a finger does: a tap shorter than one
    # step is gone before the game looks at the keys, on the desktop too.
    ActionChains(d).key_down(letter).pause(0.15).key_up(letter).perform()


def at_title(d):
    # The logo runs for a few seconds; the title's first frames fade in.
    wait_for('the title', lambda: frames(d) > 420, 60)


def read_save(d, name):
    return d.execute_script(
        'try { var b = Module.FS.readFile(arguments[0]); var s = "";'
        '  for (var i = 0; i < b.length; i++) s += String.fromCharCode(b[i]); return btoa(s); }'
        'catch (e) { return null; }', SAVE + '/' + name)


def save_names(d):
    return d.execute_script('try { return Module.FS.readdir(arguments[0]); } catch (e) { return []; }', SAVE)


class Page(unittest.TestCase):
    def setUp(self):
        self.profile = tempfile.mkdtemp(prefix='lt-browser-')
        self.drivers = []

    def tearDown(self):
        for d in self.drivers:
            try:
                d.quit()
            except Exception:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self):
        d = browser(self.profile)
        self.drivers.append(d)
        d.get(URL)
        return d

    def close(self, d):
        d.quit()
        self.drivers.remove(d)

    def test_first_frame_pace_and_z_opens_the_menu(self):
        d = self.open()
        wait_for('the first frame', lambda: frames(d) > 0, 20)
        at_title(d)
        start = len(d.execute_script('return Module.ltStepStarts'))
        wait_for('150 title steps', lambda: len(d.execute_script('return Module.ltStepStarts')) > start + 150, 30)
        ends = d.execute_script('return Module.ltStepStarts')[start:]
        steps = [b - a for a, b in zip(ends, ends[1:])]
        kept = sum(1 for s in steps if 29 <= s <= 33) / len(steps)
        self.assertGreaterEqual(kept, 0.9, 'steps: %s' % [round(s, 1) for s in steps])
        self.assertFalse(menu_open(d))
        press(d, 'z')
        wait_for('the menu after Z', lambda: menu_open(d), 10)
        # Up from Start goes round to Exit: the page says the game has ended.
        press(d, Keys.UP)
        press(d, 'z')
        ended = wait_for('the exit page', lambda: d.find_elements('id', 'ended'), 15)
        self.assertIn('has ended', ended[0].text)

    def test_the_key_printed_z_opens_the_menu_on_azerty(self):
        d = self.open()
        at_title(d)
        # A French layout: the key at W's place prints Z.
        self.assertFalse(menu_open(d))
        key(d, 'KeyW', 'z', 90)
        wait_for('the menu after the key printed Z', lambda: menu_open(d), 10)

    def test_a_store_the_browser_refuses_is_told_on_the_page(self):
        d = self.open()
        wait_for('the first frame', lambda: frames(d) > 0, 20)
        # The browser aborts the write as it commits (a full disk, a refused quota).
        d.execute_script('IDBFS.storeRemoteEntry = function (store, path, entry, done) {'
                         '  store.transaction.abort(); };'
                         'Module.FS.writeFile(arguments[0], "x");', SAVE + '/probe')
        shown = wait_for('the message', lambda: d.find_element('id', 'message').is_displayed(), 10)
        self.assertTrue(shown)
        self.assertIn('did not let the game store', d.find_element('id', 'message').text)
        self.assertTrue(d.execute_script('return Module.ltSyncIdle()'))

    def test_records_survive_a_restart_and_a_second_tab_is_refused_and_videos_say_why_not(self):
        d = self.open()
        at_title(d)

        def played():
            names = save_names(d)
            if 'sd.qv' in names and any(n.startswith('r') and n.endswith('.qv') for n in names):
                return names
            press(d, 'z')  # through the menu and the story; the game ends by itself
            time.sleep(1.5)
            return None

        names = wait_for('a game in the table', played, 300)
        wait_for('the records stored', lambda: d.execute_script('return Module.ltSyncIdle()'), 20)
        kept = {n: read_save(d, n) for n in names if n.endswith('.qv')}
        self.assertTrue(all(kept.values()))

        main = d.current_window_handle
        d.switch_to.new_window('tab')
        d.get(URL)
        wait_for('the second tab refused', lambda: 'already running' in d.find_element('tag name', 'body').text, 20)
        self.assertEqual(frames(d), 0)
        d.close()
        d.switch_to.window(main)

        self.close(d)
        d = self.open()
        wait_for('the game started again', lambda: frames(d) > 0, 20)
        self.assertEqual({n: read_save(d, n) for n in kept}, kept)

        # The kept game's replay, saved as a video: the page says why it cannot be.
        at_title(d)
        for k in ('z', Keys.DOWN, 'z'):
            press(d, k)
            time.sleep(1)
        press(d, 'v')
        message = d.find_element('id', 'message')
        wait_for('the video refused on the page', lambda: 'cannot run other programs' in message.text, 10)


def main():
    global SITE, URL
    SITE = os.path.abspath(sys.argv[1])
    server = serve(SITE)
    URL = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == '__main__':
    main()
