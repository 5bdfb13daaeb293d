"""What the real window looks like, checked by the colour of its pixels."""

import time
import unittest

from ostrane_x11 import Driver, OstraneTestCase, Screenshot, save_screenshot, twips

CYAN = (0, 255, 255)
BLACK = (0, 0, 0)


class Appearance(OstraneTestCase):
    def settled(self, window):
        """A screenshot once the window has stopped changing."""
        previous = Screenshot(window).data
        for _ in range(40):
            time.sleep(0.1)
            shot = Screenshot(window)
            if shot.data == previous:
                return shot
            previous = shot.data
        return shot

    def assertColour(self, shot, point, colour, what):
        self.assertEqual(shot.pixel(*point), colour, f"{what} at {point}")

    def test_states_of_the_window(self):
        window = self.start()
        geometry = window.get_geometry()
        self.assertEqual((geometry.width, geometry.height), (360, 340))
        root = self.display.screen()
        position = window.translate_coords(root.root, 0, 0)
        self.assertEqual((-position.x, -position.y), ((root.width_in_pixels - 360) // 2, (root.height_in_pixels - 340) // 2))

        locked = self.settled(window)
        save_screenshot(window, "1-locked.png")
        for point in [(2, 2), (357, 2), (2, 337), (357, 337), (180, 300), (300, 150)]:
            self.assertColour(locked, point, CYAN, "login screen")

        user = Driver(window)
        user.focus()
        user.click("unlockButton")
        unlocked = self.settled(window)
        save_screenshot(window, "2-unlocked.png")
        for name, point in [("programHeader", (5, 9)), ("userHeader", (165, 9)), ("passwordHeader", (268, 9)), ("chosenPasswordHeader", (12, 318))]:
            self.assertColour(unlocked, point, BLACK, f"header box {name}")
        self.assertColour(unlocked, (289, 129), BLACK, "padlock picture background")
        red, green, blue = unlocked.pixel(262, 150)
        self.assertEqual((red, green), (255, 0), "colour fade between the list and the buttons")

        user.click("optionsButton")
        options = self.settled(window)
        save_screenshot(window, "3-options.png")
        for point in [(5, 45), (250, 45), (20, 200), (250, 295)]:
            self.assertColour(options, point, BLACK, "options panel")

        user.click("maintenanceButton")
        maintenance = self.settled(window)
        save_screenshot(window, "4-maintenance.png")
        for point in [(5, twips(3240) + 3), (120, 240), (250, twips(3975) - 3)]:
            self.assertColour(maintenance, point, BLACK, "maintenance panel")

        user.click("maintenanceButton")
        user.click("exitButton")
        self.assertEqual(self.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
