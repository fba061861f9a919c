# Reads an examination page with html.parser and prints what a reader sees:
#   H2 <text>               every second-level heading, in order
#   TD <text>               the text of every table cell of the patient table
#   BOLD <text>             the text of every <b> element
#   TABLE <rows>            rows of every table, in order
#   AUDIO <src>             every audio source
#   IMG <src>               every picture
#   TAGS <names>            every start tag name seen inside table cells of the patient table
import sys
from html.parser import HTMLParser

class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = []
        self.h2 = None
        self.bold = None
        self.tables = []
        self.cell = None
        self.patient_next = False   # the next table is the patient table
        self.in_patient = False
        self.patient_tags = []
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'h2':
            self.h2 = ''
        elif tag == 'b':
            self.bold = ''
        elif tag == 'table':
            self.in_patient = self.patient_next
            self.patient_next = False
            self.tables.append(0)
        elif tag == 'tr' and self.tables:
            self.tables[-1] += 1
        elif tag == 'td':
            self.cell = ''
        elif tag == 'source':
            self.out.append('AUDIO ' + a.get('src', ''))
        elif tag == 'img':
            self.out.append('IMG ' + a.get('src', ''))
        if self.cell is not None and self.in_patient and tag != 'td':
            self.patient_tags.append(tag)
    def handle_endtag(self, tag):
        if tag == 'h2' and self.h2 is not None:
            self.out.append('H2 ' + self.h2.strip())
            self.patient_next = self.h2.strip() == 'Patient Information'
            self.h2 = None
        elif tag == 'b' and self.bold is not None:
            self.out.append('BOLD ' + self.bold)
            self.bold = None
        elif tag == 'td' and self.cell is not None:
            if self.in_patient:
                self.out.append('TD ' + self.cell)
            self.cell = None
        elif tag == 'table':
            self.out.append('TABLE %d' % self.tables[-1])
            self.in_patient = False
    def handle_data(self, data):
        if self.h2 is not None:
            self.h2 += data
        if self.bold is not None:
            self.bold += data
        if self.cell is not None:
            self.cell += data

p = Page()
p.feed(open(sys.argv[1], encoding='utf-8').read())
p.close()
print('\n'.join(p.out))
print('TAGS ' + ' '.join(p.patient_tags))
