"""A contact sheet: frames of a run shrunk side by side in a grid, each labelled with its
frame number."""
import pygame


class ContactSheet:
    def __init__(self, columns=4, thumb=(320, 240), margin=6):
        self.columns, self.thumb, self.margin = columns, thumb, margin
        self.frames = []

    def add(self, surface, label):
        self.frames.append((pygame.transform.smoothscale(surface, self.thumb), label))

    def render(self, font):
        tw, th = self.thumb
        m = self.margin
        rows = (len(self.frames) + self.columns - 1) // self.columns
        sheet = pygame.Surface((self.columns * (tw + m) + m, rows * (th + m) + m), 0, 32)
        sheet.fill((24, 24, 30))
        for n, (image, label) in enumerate(self.frames):
            x = m + (n % self.columns) * (tw + m)
            y = m + (n // self.columns) * (th + m)
            sheet.blit(image, (x, y))
            text = font.render(label, True, (255, 255, 255))
            sheet.fill((0, 0, 0), (x, y + th - text.get_height() - 4, text.get_width() + 8, text.get_height() + 4))
            sheet.blit(text, (x + 4, y + th - text.get_height() - 2))
        return sheet
